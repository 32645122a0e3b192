// The one normalisation of received rotations: a rotation whose squared length is already 1 by
// the engine's approximate comparison is kept bit for bit, any other is divided by its length.
// The squared length comes in as a double so that huge finite components cannot overflow it.
#pragma once

#include <cmath>

#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave::QuaternionMath {

// The squared length of a received rotation, summed in double, or -1 when the rotation is not
// usable: a component that is not finite, or a squared length of at most 1e-8.
inline double UsableSquaredLength(engine::Quaternion q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return -1.0;
  const double sq = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
  return sq > 1e-8 ? sq : -1.0;
}

inline engine::Quaternion NormalizeOrKeep(engine::Quaternion q, double squaredLength) {
  if (engine::Mathf::Approximately(static_cast<float>(squaredLength), 1.0f)) return q;
  const double n = std::sqrt(squaredLength);
  return engine::Quaternion(static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
                            static_cast<float>(q.w / n));
}

}  // namespace appweave::QuaternionMath
