#pragma once
// Helpers shared by the math sources; not part of the public surface.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/math/NumberText.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace engine::internal {

// Unit quaternion of the rotation whose matrix has the orthonormal columns x, y, z (Shepperd's
// method: the largest of w, x, y, z is recovered first for accuracy).
Quaternion QuaternionFromBasis(Vector3 x, Vector3 y, Vector3 z);

// A unit vector perpendicular to the unit vector n (any one; stable for every direction).
Vector3 AnyPerpendicular(Vector3 n);

[[noreturn]] inline void ThrowBadIndex(const char* typeName) {
  throw std::out_of_range(std::string("Invalid ") + typeName + " index!");
}

// "prefix" + each value formatted + "suffix", separated by ", ".
template <typename... T>
std::string JoinFloats(std::string_view prefix, std::string_view format, std::string_view suffix, T... values) {
  std::string out(prefix);
  bool first = true;
  ((out += (first ? "" : ", "), out += FormatFloat(values, format), first = false), ...);
  out += suffix;
  return out;
}

}  // namespace engine::internal
