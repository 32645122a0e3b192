// Generic array queries by equality and by type, in-place fills, random picks and text output.
//
// Part of the `ArrayMath` utility family. Equality is the element type's operator==. Random
// picks use the engine's random generator and belong on the main thread.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/foundation/ArrayMathGeneric.h"
#include "app/foundation/ArrayMathNumeric.h"

namespace appweave::ArrayMath {
namespace internal {

// Uniform int in [0, n) and float in [0, 1] from the engine's random generator.
int32_t RandomIndex(int32_t n);
float RandomValue();

template <class T>
concept HasToStringMember = requires(const T& v) {
  { v.ToString() } -> std::convertible_to<std::string>;
};

// The element's text form: numbers in the invariant culture (shortest round-trip for floats),
// booleans as "True" / "False", texts as they are, a missing pointer as the empty text.
template <class T>
std::string TextOf(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_arithmetic_v<T>) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(v));
  } else if constexpr (IsPointerLike<T>::value) {
    return v == nullptr ? std::string() : TextOf(*v);
  } else if constexpr (HasToStringMember<T>) {
    return v.ToString();
  } else {
    static_assert(sizeof(T) == 0, "element type has no text form");
  }
}

}  // namespace internal

// Number of elements equal to the value.
template <class T>
int32_t CountEqual(const std::vector<T>& array, const T& value) {
  int32_t n = 0;
  for (const T& x : array)
    if (x == value) ++n;
  return n;
}

// CountEqual / n as a float (NaN for an empty array).
template <class T>
float FractionEqual(const std::vector<T>& array, const T& value) {
  return static_cast<float>(CountEqual(array, value)) / static_cast<float>(array.size());
}

// True when every element equals the value; true for an empty array.
template <class T>
bool AllEqual(const std::vector<T>& array, const T& value) {
  for (const T& x : array)
    if (!(x == value)) return false;
  return true;
}

// True when every element equals element 0; false for an empty array.
template <class T>
bool AllSame(const std::vector<T>& array) {
  if (array.empty()) return false;
  return AllEqual(array, array[0]);
}

// Same lengths and element-wise equal (two empty arrays are equal).
template <class T>
bool SequenceEqual(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// a[i] == b[i] per index; an empty array when the lengths differ.
template <class T>
std::vector<bool> EqualsEach(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return {};
  std::vector<bool> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] == b[i];
  return out;
}

// False as soon as (elements not equal to the value so far) / n exceeds 1 - threshold.
template <class T>
bool MostlyEqual(const std::vector<T>& array, const T& value, float threshold) {
  const float n = static_cast<float>(array.size());
  int32_t differing = 0;
  for (const T& x : array) {
    if (!(x == value)) ++differing;
    if (static_cast<float>(differing) / n > 1.0f - threshold) return false;
  }
  return true;
}

// True as soon as (adjacent equal pairs so far) / (n - 1) exceeds 1 - threshold; false for fewer
// than two elements.
template <class T>
bool MostlyRepeated(const std::vector<T>& array, float threshold) {
  if (array.size() < 2) return false;
  const float pairs = static_cast<float>(array.size() - 1);
  int32_t count = 0;
  for (std::size_t i = 0; i + 1 < array.size(); ++i) {
    if (array[i] == array[i + 1]) ++count;
    if (static_cast<float>(count) / pairs > 1.0f - threshold) return true;
  }
  return false;
}

// Mean length of the runs of consecutive elements equal to the value; 0 when there is none.
template <class T>
float MeanRunLength(const std::vector<T>& array, const T& value) {
  std::vector<int32_t> runs;
  int32_t run = 0;
  for (const T& x : array) {
    if (x == value) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return Mean(runs);
}

// In place: every element set to the value.
template <class T>
void Fill(std::vector<T>& array, const T& value) {
  for (T& x : array) x = value;
}

// In place: every element equal to old set to replacement.
template <class T>
void Replace(std::vector<T>& array, const T& old, const T& replacement) {
  for (T& x : array)
    if (x == old) x = replacement;
}

// Type queries over arrays of polymorphic pointers (raw or shared).
template <class U, class T>
bool AnyOfType(const std::vector<T*>& array) {
  for (T* x : array)
    if (dynamic_cast<U*>(x) != nullptr) return true;
  return false;
}
template <class U, class T>
bool AnyOfType(const std::vector<std::shared_ptr<T>>& array) {
  for (const auto& x : array)
    if (std::dynamic_pointer_cast<U>(x) != nullptr) return true;
  return false;
}
template <class U, class T>
U* FirstOfType(const std::vector<T*>& array) {
  for (T* x : array)
    if (auto* u = dynamic_cast<U*>(x)) return u;
  return nullptr;
}
template <class U, class T>
std::shared_ptr<U> FirstOfType(const std::vector<std::shared_ptr<T>>& array) {
  for (const auto& x : array)
    if (auto u = std::dynamic_pointer_cast<U>(x)) return u;
  return nullptr;
}
template <class U, class T>
std::vector<U*> AllOfType(const std::vector<T*>& array) {
  std::vector<U*> out;
  for (T* x : array)
    if (auto* u = dynamic_cast<U*>(x)) out.push_back(u);
  return out;
}
template <class U, class T>
std::vector<std::shared_ptr<U>> AllOfType(const std::vector<std::shared_ptr<T>>& array) {
  std::vector<std::shared_ptr<U>> out;
  for (const auto& x : array)
    if (auto u = std::dynamic_pointer_cast<U>(x)) out.push_back(u);
  return out;
}

// The element at Random.Range(0, n); the default value for an empty array. Main thread.
template <class T>
T RandomElement(const std::vector<T>& array) {
  if (array.empty()) return T{};
  return array[internal::CheckedIndex(internal::RandomIndex(static_cast<int32_t>(array.size())),
                                      array.size())];
}

// Picks element i with probability weights[i] / Σ weights: r = Σ weights × Random.value, then
// walks the array subtracting weights until r < w[i]. When the walk ends without a pick (all
// weights 0, or rounding), the last element. Main thread.
template <class T>
T WeightedRandomElement(const std::vector<T>& array, const std::vector<float>& weights) {
  if (array.empty()) return T{};
  float s = 0;
  for (float w : weights) s += w;
  float r = s * internal::RandomValue();
  for (std::size_t i = 0; i < array.size(); ++i) {
    internal::CheckIndex(i, weights.size());
    if (r < weights[i]) return array[i];
    r -= weights[i];
  }
  return LastOrDefault(array);
}

// "[a, b, c]": the elements' text forms between brackets, separated by ", ".
template <class T>
std::string ToText(const std::vector<T>& array) {
  std::string out = "[";
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i > 0) out += ", ";
    out += internal::TextOf(array[i]);
  }
  out += "]";
  return out;
}

// Writes one information-level log line of every element's text followed by a separator (a line
// break when onePerLine is set, ", " otherwise), the last element included.
template <class T>
void LogItems(const std::vector<T>& array, bool onePerLine) {
  const char* separator = onePerLine ? "\n" : ", ";
  std::string out;
  for (const T& x : array) {
    out += internal::TextOf(x);
    out += separator;
  }
  internal::LogInfo(out);
}

// LogItems(row, false) for every row in order.
template <class T>
void LogRows(const std::vector<std::vector<T>>& rows) {
  for (const auto& row : rows) LogItems(row, false);
}

}  // namespace appweave::ArrayMath
