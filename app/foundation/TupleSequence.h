#pragma once

// Tuples whose items share one type, turned into lazy sequences so that a handful of values
// written in place can be searched or iterated like a collection:
//
//   if (std::ranges::find(TupleSequence::FromTriple(std::tuple{2, 1, 5}), n) != ...) ...
//
// A sequence keeps its own copy of the tuple, made when it is created; it can be enumerated any
// number of times, one enumeration after another or several side by side, and every enumeration
// yields all items in order. Pure values: no lock, no engine.

#include <array>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace appweave {

// The items of one tuple, in order. A forward range.
template <typename T, std::size_t N>
class ItemSequence {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iterator() = default;
    Iterator(const std::array<T, N>* items, std::size_t position)
        : items_(items), position_(position) {}

    const T& operator*() const { return (*items_)[position_]; }
    const T* operator->() const { return &(*items_)[position_]; }
    Iterator& operator++() {
      ++position_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++position_;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) {
      return a.position_ == b.position_;
    }

   private:
    const std::array<T, N>* items_ = nullptr;
    std::size_t position_ = 0;
  };

  explicit ItemSequence(std::array<T, N> items) : items_(std::move(items)) {}

  Iterator begin() const { return Iterator(&items_, 0); }
  Iterator end() const { return Iterator(&items_, N); }
  static constexpr std::size_t size() { return N; }

  // True when any item equals `value`.
  bool Contains(const T& value) const {
    for (const T& item : items_) {
      if (item == value) return true;
    }
    return false;
  }

 private:
  std::array<T, N> items_;
};

class TupleSequence {
 public:
  TupleSequence() = delete;

  template <typename T>
  static ItemSequence<T, 2> FromPair(std::tuple<T, T> items) {
    return From<T, 2>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 3> FromTriple(std::tuple<T, T, T> items) {
    return From<T, 3>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 4> FromQuadruple(std::tuple<T, T, T, T> items) {
    return From<T, 4>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 5> FromQuintuple(std::tuple<T, T, T, T, T> items) {
    return From<T, 5>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 6> FromSextuple(std::tuple<T, T, T, T, T, T> items) {
    return From<T, 6>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 7> FromSeptuple(std::tuple<T, T, T, T, T, T, T> items) {
    return From<T, 7>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 8> FromOctuple(std::tuple<T, T, T, T, T, T, T, T> items) {
    return From<T, 8>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 9> FromNonuple(std::tuple<T, T, T, T, T, T, T, T, T> items) {
    return From<T, 9>(std::move(items));
  }
  template <typename T>
  static ItemSequence<T, 10> FromDecuple(std::tuple<T, T, T, T, T, T, T, T, T, T> items) {
    return From<T, 10>(std::move(items));
  }

  // A new pair with the two items exchanged; the argument is not changed.
  template <typename A, typename B>
  static std::pair<B, A> Swap(const std::pair<A, B>& pair) {
    return {pair.second, pair.first};
  }

 private:
  template <typename T, std::size_t N, typename Tuple>
  static ItemSequence<T, N> From(Tuple&& items) {
    return ItemSequence<T, N>(std::apply(
        [](auto&&... item) { return std::array<T, N>{std::forward<decltype(item)>(item)...}; },
        std::forward<Tuple>(items)));
  }
};

// Five items of one type, copied by value.
template <typename T>
struct QuintetValue {
  T First{};
  T Second{};
  T Third{};
  T Fourth{};
  T Fifth{};

  // The five items in order, as a sequence over a copy taken now.
  ItemSequence<T, 5> Items() const {
    return ItemSequence<T, 5>({First, Second, Third, Fourth, Fifth});
  }

  // A new quintet of function(item) for each item; the function is called once per item, first
  // to fifth.
  template <typename F>
  auto Select(F&& function) const -> QuintetValue<std::invoke_result_t<F&, const T&>> {
    using U = std::invoke_result_t<F&, const T&>;
    QuintetValue<U> result;
    result.First = function(First);
    result.Second = function(Second);
    result.Third = function(Third);
    result.Fourth = function(Fourth);
    result.Fifth = function(Fifth);
    return result;
  }
};

}  // namespace appweave
