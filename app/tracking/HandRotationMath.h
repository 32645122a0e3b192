// Small rotation helpers of the hand input, written on the engine's value types and its
// conventions (left-handed, y up; a * b applies b first; angles in degrees).
#pragma once

#include <cmath>

#include "app/tracking/QuaternionMath.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::hand_math {

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

inline bool IsUsableRotation(engine::Quaternion q) { return QuaternionMath::UsableSquaredLength(q) > 0.0; }

// Unusable input gives `fallback`; a unit-length input is returned unchanged. Normalised like
// every received rotation (the squared length in double, so huge components do not overflow it).
inline engine::Quaternion NormalizeOr(engine::Quaternion q, engine::Quaternion fallback) {
  const double sq = QuaternionMath::UsableSquaredLength(q);
  return sq > 0.0 ? QuaternionMath::NormalizeOrKeep(q, sq) : fallback;
}

// Rotation of `degrees` about the world up axis.
inline engine::Quaternion AngleAxisUp(float degrees) {
  const float half = degrees * kDegToRad * 0.5f;
  return {0.0f, std::sin(half), 0.0f, std::cos(half)};
}

// Rotation of `degrees` about the world forward axis.
inline engine::Quaternion AngleAxisForward(float degrees) {
  const float half = degrees * kDegToRad * 0.5f;
  return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

// Spherical interpolation on the short arc, t clamped to [0, 1]; the result is normalised.
inline engine::Quaternion Slerp(engine::Quaternion a, engine::Quaternion b, float t) {
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1.0f - t, wb = t;
  if (dot < 0.9995f) {
    const float theta = std::acos(dot);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  const engine::Quaternion r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                             wa * a.w + wb * b.w};
  return NormalizeOr(r, engine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
}

// Shortest signed difference target - current in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float d = target - current;
  d -= 360.0f * std::floor(d / 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// Signed angle in degrees from `from` to `to` about the world up axis (both non-zero).
inline float SignedAngleUp(engine::Vector3 from, engine::Vector3 to) {
  const float lengths = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (lengths < 1e-15f) return 0.0f;
  float cosine = engine::Vector3::Dot(from, to) / lengths;
  cosine = cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine);
  const float angle = std::acos(cosine) * kRadToDeg;
  const float crossY = from.z * to.x - from.x * to.z;
  return crossY < 0.0f ? -angle : angle;
}

}  // namespace appweave::hand_math
