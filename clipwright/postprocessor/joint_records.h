// Conversion between a frame's pose arrays and flat float records for the
// smoothing steps.
//
// Joint record (15 floats): position, linear velocity, rotation first column,
// rotation second column, angular velocity. Root record (17 floats): joint 0's
// 15 values, then the two foot-contact values. The record table has
// joint_count - 1 rows of 15 columns, row r holding joint r + 1.
#pragma once

#include <cstdint>

#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {

inline constexpr std::int32_t kJointRecordSize = 15;
inline constexpr std::int32_t kRootRecordSize = 17;

struct PoseFrame {
  PoseArray<Vec3> positions;
  PoseArray<Vec3> velocities;
  PoseArray<Quat> rotations;
  PoseArray<Vec3> angular_velocities;
  PoseArray<float> contacts;  // two foot-contact values, left then right
};

// Precondition: every array of pose has the same count >= 1 (contacts: 2).
void pose_to_records(const PoseFrame& pose, PoseTable<float>& table, float (&root)[kRootRecordSize]);
// Rebuilds unit quaternions from the record columns; sizes pose to the table.
void records_to_pose(const PoseTable<float>& table, const float (&root)[kRootRecordSize],
                     PoseFrame& pose);

}  // namespace clipwright
