#pragma once
// VectorPairA / VectorPairB: a position offset (First, model units) and a rotation offset (Second,
// Euler degrees); the elements of the trunk offsets of the first / second generation.

#include <tuple>

#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

template <int Generation>
struct VectorPairT {
  engine::Vector3 First;
  engine::Vector3 Second;

  VectorPairT() = default;
  VectorPairT(engine::Vector3 first, engine::Vector3 second) : First(first), Second(second) {}
  engine::Vector3 GetFirst() const { return First; }
  engine::Vector3 GetSecond() const { return Second; }

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("First", &VectorPairT::First),
                      engine::JsonField("Second", &VectorPairT::Second)};
  }
};

using VectorPairA = VectorPairT<1>;
using VectorPairB = VectorPairT<2>;

}  // namespace appweave
