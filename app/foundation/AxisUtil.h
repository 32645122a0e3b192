// `AxisUtil`: conversions around a signed axis index: 0 +X, 1 +Y, 2 +Z, 3 -X, 4 -Y, 5 -Z; any
// other value means no axis. Pure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/math/Vector3.h"

namespace appweave::AxisUtil {

// The unit vector of the axis; no axis gives (0, 0, 0).
engine::Vector3 ToVector(int32_t axis);
// The vector's component along the axis (negated for 3..5); no axis gives 0.
float Component(int32_t axis, engine::Vector3 v);
// The positive unit vector of the axis line; no axis gives (1, 1, 1).
engine::Vector3 AxisMask(int32_t axis);
// "+X", "+Y", "+Z", "-X", "-Y", "-Z", or "None".
std::string ToName(int32_t axis);
// The unit vector of a capsule's direction value: 0 x, 1 y, anything else z.
engine::Vector3 CapsuleDirectionAxis(int32_t direction);
// The unit vector of a capsule collider's direction. Works with any collider reference whose
// -> reaches a `direction()`; a missing collider throws through the reference.
template <class ColliderRef>
engine::Vector3 CapsuleAxis(const ColliderRef& collider) {
  return CapsuleDirectionAxis(collider->direction());
}

}  // namespace appweave::AxisUtil
