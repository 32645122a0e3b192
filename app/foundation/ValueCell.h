// `ValueCell`: one value shared by reference between the code that sets it (a listener, a
// routine) and the code that reads it.
#pragma once

#include <memory>
#include <utility>

namespace appweave {

template <class T>
class ValueCell {
 public:
  explicit ValueCell(T value) : Value(std::move(value)) {}
  T Value;
};

}  // namespace appweave
