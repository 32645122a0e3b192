// The skeleton literals this library chooses itself: the humanoid counterpart of each skeleton
// bone. (The plain profile's hierarchy keypoints are read from the chain layout, RigChainLayout.h;
// the authored vocabulary and mapping asset live in app/avatar/data/.)
#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/animation/HumanBodyBones.h"

namespace appweave::SkeletonLiterals {

// Per skeleton bone (0-54), the engine's humanoid bone as an int, -1 for none. The humanoid
// skeleton has three spine bones where ours has four: Spine and Spine1 take Spine and Chest, and
// Spine3, which carries the neck and the shoulders, takes UpperChest as the humanoid one does;
// Spine2, Neck1 and the root have no counterpart.
inline constexpr std::array<int32_t, 55> kHumanBoneOfSkeletonBone = [] {
  using H = engine::HumanBodyBones;
  constexpr auto v = [](H h) { return static_cast<int32_t>(h); };
  return std::array<int32_t, 55>{
      -1, v(H::Hips), v(H::Spine), v(H::Chest), -1, v(H::UpperChest), v(H::Neck), -1, v(H::Head),
      v(H::RightShoulder), v(H::RightUpperArm), v(H::RightLowerArm), v(H::RightHand),
      v(H::RightThumbProximal), v(H::RightThumbIntermediate), v(H::RightThumbDistal),
      v(H::RightIndexProximal), v(H::RightIndexIntermediate), v(H::RightIndexDistal),
      v(H::RightMiddleProximal), v(H::RightMiddleIntermediate), v(H::RightMiddleDistal),
      v(H::RightRingProximal), v(H::RightRingIntermediate), v(H::RightRingDistal),
      v(H::RightLittleProximal), v(H::RightLittleIntermediate), v(H::RightLittleDistal),
      v(H::LeftShoulder), v(H::LeftUpperArm), v(H::LeftLowerArm), v(H::LeftHand),
      v(H::LeftThumbProximal), v(H::LeftThumbIntermediate), v(H::LeftThumbDistal),
      v(H::LeftIndexProximal), v(H::LeftIndexIntermediate), v(H::LeftIndexDistal),
      v(H::LeftMiddleProximal), v(H::LeftMiddleIntermediate), v(H::LeftMiddleDistal),
      v(H::LeftRingProximal), v(H::LeftRingIntermediate), v(H::LeftRingDistal),
      v(H::LeftLittleProximal), v(H::LeftLittleIntermediate), v(H::LeftLittleDistal),
      v(H::RightUpperLeg), v(H::RightLowerLeg), v(H::RightFoot), v(H::RightToes),
      v(H::LeftUpperLeg), v(H::LeftLowerLeg), v(H::LeftFoot), v(H::LeftToes)};
}();

}  // namespace appweave::SkeletonLiterals
