/*
 * Implements the Vector2 operations that need a square root, trigonometry, a branch or text
 * formatting. Lengths are compared in squared form where possible, and a root is taken only once a
 * division needs it. Indexing errors, damping and joining of components go through internal
 * helpers.
 */
#include "platform/engine/math/Vector2.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {

float Vector2::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    // No return follows the switch, so this call must leave by throwing.
    default: internal::ThrowBadIndex("Vector2");
  }
}

float& Vector2::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    default: internal::ThrowBadIndex("Vector2");
  }
}

Vector2 Vector2::normalized() const {
  const float mag = magnitude();
  // The guard keeps tiny lengths out of the division; a NaN length also fails the comparison and
  // gives zero.
  if (mag > kEpsilon) return *this / mag;
  return zero;
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 diff = target - current;
  const float sqDist = diff.sqrMagnitude();
  // The exact zero test prevents 0 / 0 below. A negative maxDistanceDelta never snaps to the
  // target and moves current away from it. From (0, 0) to (3, 4) with 2, 25 > 4, so the result is
  // (1.2, 1.6).
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + diff / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  // Rounding can push the quotient just past 1, where Acos would give NaN.
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // This is the z component of the 3D cross product: right to up gives 1, hence +90 degrees.
  const float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
  return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(Vector2 vector, float maxLength) {
  const float sqr = vector.sqrMagnitude();
  if (sqr > maxLength * maxLength) return vector / Mathf::Sqrt(sqr) * maxLength;
  return vector;
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  return internal::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed,
                                    deltaTime);
}

std::string Vector2::ToString(std::string_view format) const {
  return internal::JoinFloats("(", format, ")", x, y);
}

std::ostream& operator<<(std::ostream& os, const Vector2& value) { return os << value.ToString("R"); }

}  // namespace engine
