#pragma once
// Prefilter stage: zero-phase low-pass of the 25 body joints of the raw stream, segment by
// segment, followed by recomputed joint velocities.

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/stage_params.h"

namespace clipwright {

// Filters the body joints' positions and rotations (kRawRow.pose; six floats per joint, matrix
// columns a and b stored row by row) of every segment of at least two rows with a Butterworth
// low-pass at params.body_butter_fc_hz (raw rate 20 rows/s), then overwrites their linear
// velocities (units/s) and angular velocities (rad/s rotation vectors) from the filtered pose.
// The contact probabilities and everything after them, frame ids and row count are untouched.
// Segments are split by starts_segment (motion_stream.h), the rule every stage and the replay
// share.
// A non-finite position or rotation value is bridged from its finite neighbours within the
// segment before filtering, so it disturbs only the rows near it and the output is finite
// wherever the segment's column holds at least one finite value.
// Returns 0, or -1 (reported, stream unchanged) when fpf is not 672 or there are no rows, or -1
// when the run was interrupted (the stream may then be partly processed; the run fails).
int run_prefilter(const StageParams& params, MotionStream& raw);

}  // namespace clipwright
