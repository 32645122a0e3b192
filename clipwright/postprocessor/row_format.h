// Row formats the motion solver exchanges with its callers.
//
// J is the skeleton's joint count. A full input row has 18*J floats:
// local positions (3 per joint), rotations in two-column form (6 per joint:
// first column, then second column), linear velocities (3), angular
// velocities (3), the two foot-contact values (left, right), the bone
// offsets of joints 1..J-1 (3 each) and the offset weight. An output row is
// the same without the weight (18*J - 1 floats); the solver writes three.
#pragma once

#include <cstdint>
#include <span>

#include "clipwright/postprocessor/joint_records.h"
#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {

// Offsets of the sections of a row of a J-joint skeleton, in floats.
struct RowLayout {
  std::int32_t joints;
  std::int32_t rotations() const { return 3 * joints; }
  std::int32_t velocities() const { return 9 * joints; }
  std::int32_t angular_velocities() const { return 12 * joints; }
  std::int32_t contacts() const { return 15 * joints; }
  std::int32_t bone_offsets() const { return 15 * joints + 2; }
  std::int32_t weight() const { return 18 * joints - 1; }
  std::int32_t input_size() const { return 18 * joints; }
  std::int32_t output_row_size() const { return 18 * joints - 1; }
};

// Splits a full input row (layout.input_size() floats) into pose arrays
// sized to the joint count; rotations pass through quat_from_columns.
void read_input_row(RowLayout layout, const float* row, PoseFrame& pose,
                    PoseArray<Vec3>& bone_offsets, float& offset_weight);

// Writes one output row (layout.output_row_size() floats) from a sub-frame;
// rotations through quat_to_columns.
void write_output_row(RowLayout layout, const PoseFrame& sub_frame,
                      const PoseArray<Vec3>& bone_offsets, float* row);

}  // namespace clipwright
