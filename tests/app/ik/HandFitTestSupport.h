// Helpers of the hand pose fit's tests and benchmark: the rest pose of the 55-bone test humanoid
// as the hand chain model takes it, the model built from it, and poses of one finger chain. No
// GoogleTest here, so the benchmark can link it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/HandChainModel.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

// The tip length both callers of the model pass.
inline constexpr float kFingerTipLength = 0.024273f;

struct HandRestPose {
  std::vector<engine::Quaternion> rotations;  // rest local rotations (identity: the T-pose)
  std::vector<engine::Vector3> positions;     // rest local positions, metres
};

// The test humanoid's 55 bones in the T-pose: fingers straight along -x (left) and +x (right).
HandRestPose HumanoidHandRest();

// The model of the test humanoid's hands from the given finger lists.
HandChainModel BuildHumanoidHandModel(std::span<const int32_t> left = SkeletonDefinition::LeftFingers,
                                      std::span<const int32_t> right = SkeletonDefinition::RightFingers);

// A pose of every finger of both hands: each finger joint bent by flexion degrees about the
// model's hinge axis in the anatomical sense of its side (the right hand's angles negated), the
// thumb left at rest. Indexed by bone (55 entries).
std::vector<engine::Quaternion> CurledHands(const HandChainModel& model, float rootFlexion, float middle,
                                            float distal);

}  // namespace appweave::test_support
