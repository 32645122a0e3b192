// Generic members of `CommonExtensions`: list comparison with a callback, the values and names of
// an enumeration, and joining items into one text.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/base/EngineException.h"

namespace appweave {

// Declares an enumeration's members for GetEnumValues / GetEnumNames (C++ has no reflection):
//   template <> struct EnumMembers<MyEnum> {
//     static constexpr std::array<std::pair<MyEnum, std::string_view>, 2> kMembers{{
//         {MyEnum::A, "A"}, {MyEnum::B, "B"}}};
//   };
template <class T>
struct EnumMembers;

namespace CommonExtensions {

// True when the lists differ: different references when either is missing (both missing:
// false), different counts, or an index where equal(a[i], b[i]) is false. Two empty lists are
// equal without calling equal; otherwise a missing callback throws NullReferenceException.
template <class A, class B>
bool ListsDiffer(const std::vector<A>* a, const std::vector<B>* b,
                 const std::function<bool(const A&, const B&)>& equal) {
  if (a == nullptr || b == nullptr) return static_cast<const void*>(a) != static_cast<const void*>(b);
  if (a->size() != b->size()) return true;
  if (a->empty()) return false;
  if (!equal) throw engine::NullReferenceException("ListsDiffer: the equality callback is missing");
  for (std::size_t i = 0; i < a->size(); ++i) {
    if (!equal((*a)[i], (*b)[i])) return true;
  }
  return false;
}

// All declared values of T in ascending order of their numbers.
template <class T>
std::vector<T> GetEnumValues() {
  auto members = EnumMembers<T>::kMembers;
  std::stable_sort(members.begin(), members.end(), [](const auto& x, const auto& y) {
    using U = std::underlying_type_t<T>;
    return static_cast<U>(x.first) < static_cast<U>(y.first);
  });
  std::vector<T> out;
  for (const auto& m : members) out.push_back(m.first);
  return out;
}

// The declared names of T in the order of GetEnumValues.
template <class T>
std::vector<std::string> GetEnumNames() {
  auto members = EnumMembers<T>::kMembers;
  std::stable_sort(members.begin(), members.end(), [](const auto& x, const auto& y) {
    using U = std::underlying_type_t<T>;
    return static_cast<U>(x.first) < static_cast<U>(y.first);
  });
  std::vector<std::string> out;
  for (const auto& m : members) out.emplace_back(m.second);
  return out;
}

// The separator JoinFiltered puts between the leading text and each item.
inline constexpr std::string_view kJoinSeparator = ", ";

// leading, then every item's text in order, each preceded by kJoinSeparator; an empty sequence
// gives the leading text alone. Numbers are written in the invariant culture.
template <class Seq>
std::string JoinFiltered(const Seq& items, std::string_view leading) {
  std::string out(leading);
  for (const auto& item : items) {
    out += kJoinSeparator;
    using T = std::remove_cvref_t<decltype(item)>;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      char buf[64];
      const auto res = std::to_chars(buf, buf + sizeof buf, item);
      out.append(buf, res.ptr);
    } else if constexpr (std::is_same_v<T, bool>) {
      out += item ? "True" : "False";
    } else {
      out += std::string_view(item);
    }
  }
  return out;
}

}  // namespace CommonExtensions
}  // namespace appweave
