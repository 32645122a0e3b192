/*
 * Implements the Vector3 operations that turn, move, project and orthonormalise vectors, plus
 * indexing and text. SlerpUnclamped and RotateTowards share one scheme: split each input into
 * length and unit direction, find a perpendicular pointing toward the other direction, turn within
 * that plane, then scale by a separately computed length. When no such perpendicular exists,
 * AnyPerpendicular supplies one, and OrthoNormalize relies on it too. Inputs too short to have a
 * direction take a separate path in these functions.
 */
#include "platform/engine/math/Vector3.h"

#include <ostream>

#include "platform/engine/math/MathInternal.h"

namespace engine {
namespace internal {

// Expects a unit n, and returns a unit vector built by swapping two components and negating one,
// which makes the dot product with n zero.
Vector3 AnyPerpendicular(Vector3 n) {
  // Pick the pair of components with the larger magnitude so the result never degenerates.
  constexpr float kHalfSqrt2 = 0.70710678f;
  // For unit n, either branch divides by a root of at least about 0.707. Without the choice, n =
  // (0, 0, 1) would make the x/y root zero; here it gives (0, -1, 0).
  if (Mathf::Abs(n.z) > kHalfSqrt2) {
    const float k = 1.0f / Mathf::Sqrt(n.y * n.y + n.z * n.z);
    return {0.0f, -n.z * k, n.y * k};
  }
  const float k = 1.0f / Mathf::Sqrt(n.x * n.x + n.y * n.y);
  return {-n.y * k, n.x * k, 0.0f};
}

}  // namespace internal

namespace {

// lhs moved toward rhs by at most maxDelta.
float ClampedMove(float lhs, float rhs, float maxDelta) {
  // From 5 toward 2 with maxDelta 1, delta is -3 and the second return gives 4. Min prevents
  // overshoot, while a negative maxDelta moves away from rhs.
  const float delta = rhs - lhs;
  if (delta > 0.0f) return lhs + Mathf::Min(delta, maxDelta);
  return lhs - Mathf::Min(-delta, maxDelta);
}

// The unit vector at `angle` radians from unit `from` toward unit `perpendicular`.
Vector3 Turn(Vector3 from, Vector3 perpendicular, float angle) {
  // The result has unit length only because both inputs are unit and at right angles.
  return from * Mathf::Cos(angle) + perpendicular * Mathf::Sin(angle);
}

// Unit vector perpendicular to unit `from`, in the plane of from and `to`, pointing toward `to`;
// any perpendicular when the two are (anti)parallel.
Vector3 PerpendicularToward(Vector3 from, Vector3 to, float dot) {
  // Removing the part of `to` that lies along `from` leaves the sideways part. Near 0 or 180
  // degrees that remainder is too short to give a reliable direction.
  const Vector3 perp = to - from * dot;
  const float len = perp.magnitude();
  if (len > Vector3::kEpsilon) return perp / len;
  return internal::AnyPerpendicular(from);
}

}  // namespace

float Vector3::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: internal::ThrowBadIndex("Vector3");
  }
}

float& Vector3::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: internal::ThrowBadIndex("Vector3");
  }
}

Vector3 Vector3::Normalize(Vector3 value) {
  const float mag = value.magnitude();
  if (mag > kEpsilon) return value / mag;
  return zero;
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  const float lenA = a.magnitude();
  const float lenB = b.magnitude();
  // A near-zero vector has no usable direction, and dividing by its length would blow up.
  if (lenA < kEpsilon || lenB < kEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 dirA = a / lenA;
  const Vector3 dirB = b / lenB;
  const float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
  const float angle = Mathf::Acos(dot);
  const Vector3 dir = Turn(dirA, PerpendicularToward(dirA, dirB, dot), angle * t);
  // Halfway from (1, 0, 0) to (0, 3, 0), the direction has turned 45 degrees and the length is 2,
  // giving about (1.41, 1.41, 0).
  return dir * (lenA + (lenB - lenA) * t);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 diff = target - current;
  const float sqDist = diff.sqrMagnitude();
  // Snapping to target avoids overshoot and division by zero. A negative maxDistanceDelta skips
  // the snap and steps away from target.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
    return target;
  }
  return current + diff / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
  const float lenC = current.magnitude();
  const float lenT = target.magnitude();
  // Without two directions there is no angle to limit, so maxRadiansDelta is ignored and
  // maxMagnitudeDelta serves as a plain distance.
  if (lenC <= kEpsilon || lenT <= kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  const Vector3 dirC = current / lenC;
  const Vector3 dirT = target / lenT;
  const float dot = Mathf::Clamp(Dot(dirC, dirT), -1.0f, 1.0f);
  // Directions within roughly 0.0045 radians count as aligned, leaving only a straight move.
  if (dot > 1.0f - kEpsilon) return MoveTowards(current, target, maxMagnitudeDelta);
  const float angle = Mathf::Acos(dot);
  // Min stops the turn at target's direction but sets no lower bound, so a negative
  // maxRadiansDelta turns away from it.
  const Vector3 dir = Turn(dirC, PerpendicularToward(dirC, dirT, dot), Mathf::Min(maxRadiansDelta, angle));
  return dir * ClampedMove(lenC, lenT, maxMagnitudeDelta);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  return internal::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed,
                                    deltaTime);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  // Clamping keeps rounding error from taking Acos outside its domain.
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // The axis supplies only the sign; the size is the full angle between the vectors, not one
  // measured around the axis. Right to up is +90 about forward and -90 about back.
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal) {
  const float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero;
  const float dot = Dot(vector, onNormal);
  // Dividing by the squared length lets onNormal have any usable length: (3, 4, 0) on (2, 0, 0)
  // gives 6 * 2 / 4 = 3 along x.
  return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
}

Vector3 Vector3::ProjectOnPlane(Vector3 vector, Vector3 planeNormal) {
  const float sqrMag = Dot(planeNormal, planeNormal);
  if (sqrMag < Mathf::Epsilon) return vector;
  const float dot = Dot(vector, planeNormal);
  return {vector.x - planeNormal.x * dot / sqrMag, vector.y - planeNormal.y * dot / sqrMag,
          vector.z - planeNormal.z * dot / sqrMag};
}

Vector3 Vector3::ClampMagnitude(Vector3 vector, float maxLength) {
  const float sqr = vector.sqrMagnitude();
  if (sqr > maxLength * maxLength) return vector / Mathf::Sqrt(sqr) * maxLength;
  return vector;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
  // normal must be unit before tangent is processed, because the subtraction below removes the
  // exact parallel part only for a unit normal. A normal too short to normalise becomes right.
  normal = normal.normalized();
  if (normal == zero) normal = right;
  tangent = (tangent - normal * Dot(normal, tangent)).normalized();
  if (tangent == zero) tangent = internal::AnyPerpendicular(normal);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal) {
  // Must run first, since binormal is stripped of its parts along both finished vectors.
  OrthoNormalize(normal, tangent);
  binormal = binormal - normal * Dot(normal, binormal) - tangent * Dot(tangent, binormal);
  binormal = binormal.normalized();
  // A binormal lying in the plane of the other two leaves nothing to normalise; the cross product
  // of two perpendicular unit vectors is already unit length.
  if (binormal == zero) binormal = Cross(normal, tangent);
}

std::string Vector3::ToString(std::string_view format) const {
  return internal::JoinFloats("(", format, ")", x, y, z);
}

std::ostream& operator<<(std::ostream& os, const Vector3& value) { return os << value.ToString("R"); }

}  // namespace engine
