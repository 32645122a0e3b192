// The studio's normalisation rule: a vector no longer than kMinLength has no direction and
// normalises to zero (no division by a vanishing length, no NaN).
#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::VectorMath {

inline constexpr float kMinLength = 1e-5f;

inline engine::Vector2 NormalizedOrZero(engine::Vector2 v) {
  const float length = v.magnitude();
  return length > kMinLength ? v / length : engine::Vector2(0.0f, 0.0f);
}

inline engine::Vector3 NormalizedOrZero(engine::Vector3 v) {
  const float length = v.magnitude();
  return length > kMinLength ? v / length : engine::Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace appweave::VectorMath
