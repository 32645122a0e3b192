// Helpers of the hand placement tests and benchmark: the test humanoid's trunk-and-head joints as
// a body chain, a body volume over it with the default profile, and the right arm's input record.
// No GoogleTest here, so the benchmark can link it.
#pragma once

#include <memory>
#include <vector>

#include "app/ik/ChainPassData.h"
#include "app/ik/HandPlacementResult.h"
#include "app/ik/TorsoHeadVolume.h"
#include "app/pose/ProfileCurveSet.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

// Hips to head (bones 1-8) of the test humanoid, metres, times scale; the split joint is the fourth
// spine bone (index 4 of the list).
inline constexpr int32_t kTrunkSplit = 4;
std::vector<engine::Vector3> HumanoidTrunkJoints(float scale = 1.0f);
// Left shoulder to right shoulder: the body faces +z.
inline constexpr engine::Vector3 kBodySide{1.0f, 0.0f, 0.0f};

// A body: its chain (rest pose, identity rotations) and profile, and a volume over both. Kept
// together because the volume points at the other two.
struct TestBody {
  std::unique_ptr<ChainPassData> chain;
  std::unique_ptr<ProfileCurveSet> profile;
  std::unique_ptr<TorsoHeadVolume> volume;
};
TestBody HumanoidBody(float scale = 1.0f);

// The right arm of the test humanoid (upper arm at the shoulder joint, 0.28 + 0.26 m long) as both
// the source and the target limb, reach weight 0.
HandPlacementInput RightArmInput(float scale = 1.0f);

}  // namespace appweave::test_support
