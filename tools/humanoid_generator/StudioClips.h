// The studio's two built-in looping clips, written by the generator and shipped as data:
//
//   studio_whole_body.lmc1  4,051 frames at 60 per second (67.5 s), one track per skeleton bone
//     (named as the skeleton names them, each carrying its default offset with x negated, so a
//     character built from the clip keeps the default proportions). The figure moves between held
//     key poses; each frame the studio's seek control pauses at shows, held for kHoldFrames on
//     either side, the pose that shows the part being tuned: 106 arms out, 1277 head turned,
//     2115 reaching forward, 2508 leaning aside, 2532 squatting, 3054 arms overhead, 3647 trunk
//     twisted, 4050 hands together in front of the chest; frame 0 (and the loop's end) stands with
//     the arms down.
//   studio_right_hand.lmc1  120 frames at 60 per second: the fifteen right-hand finger bones close
//     to a fist and open again, the thumb less than the fingers.
//
// Rotations are local, from the skeleton's T-pose rest (identity).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/avatar/LoopingMotionClip.h"

namespace appweave::synth {

inline constexpr float kStudioClipRate = 60.0f;
inline constexpr int32_t kWholeBodyFrames = 4051;
inline constexpr int32_t kHandFrames = 120;
inline constexpr int32_t kHoldFrames = 30;
// The frames the studio's seek control pauses at, in key order (frame 0 first).
inline constexpr std::array<int32_t, 9> kStudioKeyFrames{0, 106, 1277, 2115, 2508, 2532, 3054, 3647, 4050};

LoopingMotionClip StudioWholeBodyClip();
LoopingMotionClip StudioRightHandClip();

// Writes both into dir (created when missing); returns the whole-body clip's path. Throws on a
// write failure.
std::string WriteStudioClips(const std::string& dir);

}  // namespace appweave::synth
