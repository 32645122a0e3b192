// Reading and writing the solver's rows (layout in row_layout.h).
#pragma once

#include <cstdint>
#include <span>

#include "clipwright/postprocessor/joint_records.h"
#include "clipwright/postprocessor/pose_array.h"
#include "clipwright/postprocessor/rotation_math.h"
#include "clipwright/postprocessor/row_layout.h"

namespace clipwright {

// Splits a full input row (layout.input_size() floats) into pose arrays
// sized to the joint count; rotations pass through quat_from_columns.
void read_input_row(RowLayout layout, const float* row, PoseFrame& pose,
                    PoseArray<Vec3>& bone_offsets, float& offset_weight);

// Writes one output row (layout.output_row_size() floats) from a sub-frame;
// rotations through quat_to_columns.
void write_output_row(RowLayout layout, const PoseFrame& sub_frame,
                      const PoseArray<Vec3>& bone_offsets, float* row);

}  // namespace clipwright
