// `ValueRange`: a closed range [minimum, maximum] over a type with a three-way comparison.
#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

namespace appweave {

template <class T>
struct ValueRange {
  T Minimum{};
  T Maximum{};

  static ValueRange Create(T minimum, T maximum) { return ValueRange{minimum, maximum}; }

  // minimum <= value <= maximum under the type's three-way comparison; for floating point a NaN
  // orders below every number, so it is never contained.
  bool Contains(const T& value) const {
    if (Compare(value, Minimum) < 0) return false;
    return Compare(value, Maximum) <= 0;
  }

  // "(minimum, maximum)", numbers in the invariant culture.
  std::string ToString() const { return "(" + Text(Minimum) + ", " + Text(Maximum) + ")"; }

  friend bool operator==(const ValueRange& a, const ValueRange& b) {
    return a.Minimum == b.Minimum && a.Maximum == b.Maximum;
  }

 private:
  static int Compare(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(a)) return std::isnan(b) ? 0 : -1;
      if (std::isnan(b)) return 1;
    }
    return a < b ? -1 : (b < a ? 1 : 0);
  }
  static std::string Text(const T& v) {
    if constexpr (std::is_arithmetic_v<T>) {
      char buf[64];
      const auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest, locale-free
      return std::string(buf, res.ptr);
    } else {
      return v.ToString();
    }
  }
};

}  // namespace appweave
