// The one normalisation of received rotations: a rotation whose squared length is already 1 by
// the engine's approximate comparison is kept bit for bit, any other is divided by its length.
// The squared length comes in as a double so that huge finite components cannot overflow it.
#pragma once

#include <cmath>

#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave::QuaternionMath {

inline engine::Quaternion NormalizeOrKeep(engine::Quaternion q, double squaredLength) {
  if (engine::Mathf::Approximately(static_cast<float>(squaredLength), 1.0f)) return q;
  const double n = std::sqrt(squaredLength);
  return engine::Quaternion(static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
                            static_cast<float>(q.w / n));
}

}  // namespace appweave::QuaternionMath
