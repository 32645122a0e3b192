#pragma once
// Hand-clean stage: repairs the two hand blocks of the raw stream (rows of 672 floats).
//
// Per hand, a block is 16 quaternions (w, x, y, z): the wrist, then 15 finger joints; the hand
// state is 0 tracked, 2 missing, anything else present but untracked. Per segment of rows (split
// by starts_segment, the rule every stage and the replay share) and per hand, the stage rejects outlying samples next to
// lost stretches, bridges losses of up to 10 rows by interpolation between tracked rows, removes
// single-row wrist glitches and short unreliable islands, and smooths finger and wrist rotations
// with a Gaussian kernel in the tangent space of each sample.

#include <span>

#include "clipwright/pipeline/motion_stream.h"
#include "clipwright/pipeline/stage_params.h"

namespace clipwright {

// Changes only the two hand blocks and the two hand states of each row (kRawRow.hand_block,
// kRawRow.hand_state). params.finger_sigma and params.wrist_sigma are in rows.
// Returns 0, or -1 (reported, stream unchanged) when fpf is not 672 or there are no rows, or -1
// when the run was interrupted (the stream may then be partly processed; the run fails).
int run_hand_clean(const StageParams& params, MotionStream& raw);

// Smooths quaternions [first_quat, end_quat) of rows [first_row, end_row) of a sequence of
// one-hand blocks (kHandFloats floats each) in place: each sample is moved to the
// Gaussian-weighted mean (sigma in rows, radius max(1, ceil(3 sigma))) of its neighbours'
// rotations relative to it, rows past the ends clamped. Every row is smoothed from the unsmoothed
// input.
// Preconditions: blocks holds at least end_row * kHandFloats floats,
// 0 <= first_quat <= end_quat <= 16.
void gaussian_smooth(std::span<float> blocks, int first_row, int end_row, int first_quat,
                     int end_quat, double sigma);

}  // namespace clipwright
