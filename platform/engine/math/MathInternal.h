#pragma once
// Helpers shared by the math sources; not part of the public surface.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/NumberText.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace engine::internal {

// Unit quaternion of the rotation whose matrix has the orthonormal columns x, y, z (Shepperd's
// method: the largest of w, x, y, z is recovered first for accuracy).
Quaternion QuaternionFromBasis(Vector3 x, Vector3 y, Vector3 z);

// A unit vector perpendicular to the unit vector n (any one; stable for every direction).
Vector3 AnyPerpendicular(Vector3 n);

// The body of Vector2::SmoothDamp and Vector3::SmoothDamp (V is either): a critically damped
// spring towards target that pulls from at most maxSpeed * smoothTime away and never overshoots.
template <class V>
V SmoothDampVector(V current, V target, V& currentVelocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float xStep = omega * deltaTime;
  const float decay =
      1.0f / (1.0f + xStep + 0.48f * xStep * xStep + 0.235f * xStep * xStep * xStep);
  const V originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  V change = current - target;
  const float sqr = change.sqrMagnitude();
  if (sqr > maxChange * maxChange) change = change / Mathf::Sqrt(sqr) * maxChange;
  target = current - change;
  const V temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  V output = target + (change + temp) * decay;
  // Never overshoot the real target.
  if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    // The textbook form divides (output - target), which is 0 here, by deltaTime: 0 for every
    // deltaTime except 0, where it would leave NaN in the caller's velocity for good.
    currentVelocity = V::zero;
  }
  return output;
}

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
