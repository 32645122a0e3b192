// Fixed data of the hand solve: default finger poses for an absent hand and
// the bone directions used to re-express a hand block for the skeleton's hand.
// Index [side][joint], side 0 left and 1 right, joints wrist, thumb 1-3,
// index 1-3, middle 1-3, ring 1-3, pinky 1-3.
#pragma once

#include <cstdint>

#include "clipwright/postprocessor/rotation_math.h"

namespace clipwright {

// Parent of each hand joint within the hand (-1 for the wrist).
inline constexpr std::int32_t kHandJointParents[16] = {-1, 0, 1, 2, 0, 4, 5, 0,
                                                       7,  8, 0, 10, 11, 0, 13, 14};

extern const Quat kDefaultFingerPose[2][16];
extern const Vec3 kHandRestDirections[2][16];
extern const Vec3 kHandSourceDirections[2][16];

}  // namespace clipwright
