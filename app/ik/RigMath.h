// Small geometric helpers of the IK rig's passes.
#pragma once

#include <cmath>

#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::rig_math {

// The angle in degrees between a and b; 0 when sqrt(|a|^2 |b|^2) is below 1e-15.
inline float AngleDegrees(engine::Vector3 a, engine::Vector3 b) {
  const float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (d < 1e-15f) return 0.0f;
  return std::acos(engine::Mathf::Clamp(engine::Vector3::Dot(a, b) / d, -1.0f, 1.0f)) * 57.29578f;
}

// The rotation by q about the point p: TRS(p - q p, q, 1).
inline engine::Matrix4x4 RotationAbout(engine::Vector3 p, const engine::Quaternion& q) {
  return engine::Matrix4x4::TRS(p - q * p, q, engine::Vector3::one);
}

}  // namespace appweave::rig_math
