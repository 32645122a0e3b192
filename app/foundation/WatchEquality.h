#pragma once

// The exact, typed equality with which value watchers decide whether a value changed. It never
// uses a tolerance:
//   float, double       same number; +0 equals -0; a NaN equals any NaN
//   engine::Vector3     x, y and z each equal as numbers; a NaN member makes vectors unequal
//   std::optional       both empty, or both hold equal values
//   std::tuple, pair    every member equal, in order
//   std::shared_ptr, raw pointers
//                       missing equals only missing; otherwise the same object, unless the
//                       pointee type opts into value equality (see kWatchByValue)
//   anything else       its operator== (booleans, integers, enumerations, text, engine::Ref)
//
// A class whose objects should compare by content when watched through pointers (the protocol
// messages of the tracking link) specialises kWatchByValue to true and, when it has no
// operator==, WatchEquality with a static Equals.

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/engine/math/Vector3.h"

namespace appweave {

template <typename T>
inline constexpr bool kWatchByValue = false;

template <typename T>
struct WatchEquality {
  static bool Equals(const T& a, const T& b) { return a == b; }
};

template <typename T>
bool WatchEquals(const T& a, const T& b) {
  return WatchEquality<T>::Equals(a, b);
}

template <>
struct WatchEquality<float> {
  static bool Equals(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <>
struct WatchEquality<double> {
  static bool Equals(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <>
struct WatchEquality<engine::Vector3> {
  static bool Equals(const engine::Vector3& a, const engine::Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
};

template <typename T>
struct WatchEquality<std::optional<T>> {
  static bool Equals(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || WatchEquals(*a, *b);
  }
};

template <typename... Ts>
struct WatchEquality<std::tuple<Ts...>> {
  static bool Equals(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b) {
    return EqualsFrom(a, b, std::index_sequence_for<Ts...>{});
  }

 private:
  template <std::size_t... I>
  static bool EqualsFrom(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b,
                         std::index_sequence<I...>) {
    return (WatchEquals(std::get<I>(a), std::get<I>(b)) && ...);
  }
};

template <typename A, typename B>
struct WatchEquality<std::pair<A, B>> {
  static bool Equals(const std::pair<A, B>& a, const std::pair<A, B>& b) {
    return WatchEquals(a.first, b.first) && WatchEquals(a.second, b.second);
  }
};

namespace internal {
template <typename T>
bool PointeeEquals(const T* a, const T* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a == b) return true;
  if constexpr (kWatchByValue<T>) {
    return WatchEquals(*a, *b);
  } else {
    return false;
  }
}
}  // namespace internal

template <typename T>
struct WatchEquality<std::shared_ptr<T>> {
  static bool Equals(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    return internal::PointeeEquals<T>(a.get(), b.get());
  }
};

template <typename T>
struct WatchEquality<T*> {
  static bool Equals(const T* a, const T* b) { return internal::PointeeEquals<T>(a, b); }
};

}  // namespace appweave
