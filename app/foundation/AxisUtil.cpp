/*
 * Stateless lookups on the axis index, where 3 to 5 are 0 to 2 negated.
 */
#include "app/foundation/AxisUtil.h"

namespace appweave::AxisUtil {

engine::Vector3 ToVector(int32_t axis) {
  switch (axis) {
    case 0: return {1, 0, 0};
    case 1: return {0, 1, 0};
    case 2: return {0, 0, 1};
    case 3: return {-1, 0, 0};
    case 4: return {0, -1, 0};
    case 5: return {0, 0, -1};
    default: return {0, 0, 0};
  }
}

// For finite v this equals the dot product with ToVector(axis): axis 4 and (2, 5, 7) give -5.
float Component(int32_t axis, engine::Vector3 v) {
  switch (axis) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    case 3: return -v.x;
    case 4: return -v.y;
    case 5: return -v.z;
    default: return 0.0f;
  }
}

engine::Vector3 AxisMask(int32_t axis) {
  switch (axis) {
    case 0: case 3: return {1, 0, 0};
    case 1: case 4: return {0, 1, 0};
    case 2: case 5: return {0, 0, 1};
    default: return {1, 1, 1};
  }
}

std::string ToName(int32_t axis) {
  static const char* const kNames[] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};
  // The range test comes first, so -1 or 6 never indexes the table.
  return axis >= 0 && axis < 6 ? kNames[axis] : "None";
}

// Not the signed axis index: 3 gives +Z here, but -X in ToVector.
engine::Vector3 CapsuleDirectionAxis(int32_t direction) {
  if (direction == 0) return {1, 0, 0};
  if (direction == 1) return {0, 1, 0};
  return {0, 0, 1};
}

}  // namespace appweave::AxisUtil
