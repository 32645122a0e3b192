#pragma once
// Column layouts of the two kinds of stream row, in floats from the start of a row. Every stage
// addresses row columns through these two objects only.
//
// Post rows (989 floats, 60 per second) are the solver's output rows for the 55-joint
// "ViconFingers55" skeleton: RowLayout{55}, with each rotation's six floats in row-by-row order
// (six_float_rotation.h). The replay's compact row is the first 827 floats of the same layout with
// the rotations in the solver's column order.
//
// Raw rows (672 floats, 20 per second) open with the same pose sections for the 25 body joints of
// "Vicon25" (positions, rotations row by row, linear and angular velocities, the two foot contact
// probabilities), then the two hand blocks, the two hand states and the calibration block.

#include <cstdint>

#include "clipwright/postprocessor/row_layout.h"

namespace clipwright {

inline constexpr int32_t kPostJoints = 55;
inline constexpr int32_t kRawBodyJoints = 25;
// One hand's block: 16 quaternions (w, x, y, z), the wrist and then 15 finger joints.
inline constexpr int32_t kHandFloats = 64;
// Both hands, left then right: the hand block the solver takes.
inline constexpr int32_t kHandBlockFloats = 2 * kHandFloats;
// Custom bone offsets of post-row joints 1..54, x, y, z each.
inline constexpr int32_t kCalibrationFloats = 3 * (kPostJoints - 1);

inline constexpr RowLayout kPostRow{kPostJoints};

// Hands and feet are numbered 0 left, 1 right.
struct RawRowLayout {
  RowLayout pose{kRawBodyJoints};

  constexpr int32_t contact(int32_t foot) const { return pose.contact(foot); }
  // Floats 377..379 are not used.
  constexpr int32_t hand_blocks() const { return 380; }
  constexpr int32_t hand_block(int32_t hand) const { return hand_blocks() + kHandFloats * hand; }
  // 0 tracked, 2 no data, anything else present but not tracked.
  constexpr int32_t hand_state(int32_t hand) const {
    return hand_blocks() + kHandBlockFloats + hand;
  }
  // The custom bone offsets the replay hands to the solver (all zero while calibrating).
  constexpr int32_t calibration() const { return hand_state(0) + 2; }
  constexpr int32_t size() const { return calibration() + kCalibrationFloats; }
};

inline constexpr RawRowLayout kRawRow{};

static_assert(kRawRow.contact(1) < kRawRow.hand_blocks(), "contacts precede the hand blocks");
static_assert(kRawRow.size() == 672, "the recorded raw row");
static_assert(kPostRow.output_row_size() == 989 && kPostRow.compact_size() == 827,
              "the solver's rows for 55 joints");

}  // namespace clipwright
