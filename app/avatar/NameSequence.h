// `NameSequence`: a lazy, re-enumerable sequence of names over a coroutine body.
//
// Nothing is computed until an enumeration asks for its next element; every begin() starts a
// fresh enumeration from the first element, so one sequence can be walked any number of times
// (one walk after another, or several side by side). A body is a coroutine returning
// NameGenerator that co_yields strings; it takes its inputs as by-value parameters (the
// parameters are copied into its frame, a lambda's captures are not):
//
//   NameGenerator Twice(std::string name) { co_yield name; co_yield name + name; }
//   NameSequence seq([name = std::string(n)] { return Twice(name); });
//   for (const std::string& s : seq) ...
//
// An exception thrown by a body ends that enumeration and propagates out of begin() or ++.
// A sequence and its enumerations belong to one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/Generator.h"

namespace appweave {

// One enumeration of a name sequence.
using NameGenerator = Generator<std::string>;

class NameSequence {
 public:
  using Body = std::function<NameGenerator()>;

  // An input iterator over one enumeration; copies share it.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    Iterator() = default;
    explicit Iterator(std::shared_ptr<NameGenerator> generator) : generator_(std::move(generator)) {
      Advance();
    }
    const std::string& operator*() const { return generator_->Current(); }
    const std::string* operator->() const { return &generator_->Current(); }
    Iterator& operator++() {
      Advance();
      return *this;
    }
    void operator++(int) { Advance(); }
    friend bool operator==(const Iterator& it, std::default_sentinel_t) { return !it.generator_; }

   private:
    void Advance() {
      if (generator_ && !generator_->Next()) generator_.reset();
    }
    std::shared_ptr<NameGenerator> generator_;
  };

  // An empty sequence.
  NameSequence() = default;
  explicit NameSequence(Body body) : body_(std::move(body)) {}

  // Starts a new enumeration (runs the body to its first element).
  Iterator begin() const {
    if (!body_) return Iterator();
    return Iterator(std::make_shared<NameGenerator>(body_()));
  }
  std::default_sentinel_t end() const { return {}; }

  // Every element of one full enumeration, in order.
  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    for (const std::string& s : *this) out.push_back(s);
    return out;
  }

 private:
  Body body_;
};

}  // namespace appweave
