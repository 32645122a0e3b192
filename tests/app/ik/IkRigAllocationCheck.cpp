// Steady state of the IK rig allocates nothing: warm frames of the body pass (arms with the
// clearance pressing a hand out of the chest, every posture weight on) and of the avatar pass.
// A binary of its own: it links the counting global operator new.
#include <gtest/gtest.h>

#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/ik/IkRig.h"
#include "app/ik/IkRigBuilder.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;

constexpr int kWarmFrames = 100;

TEST(IkRigAllocation, WarmBodyPassFramesAllocateNothing) {
  for (const float scale : {0.1f, -0.1f}) {
    test_support::IkRigFixture f = test_support::BuildIkRigFixture(scale, {0.5f, 1.0f, 0.5f, 0.5f});
    test_support::PoseHandAt(f, f.positions, f.rotations, false, test_support::kHandInChest);
    test_support::PoseHandAt(f, f.positions, f.rotations, true, {-0.05f, 1.2f, 0.08f});
    std::vector<Vector3> positions = f.positions;
    std::vector<Quaternion> rotations = f.rotations;
    const auto frame = [&] {
      positions = f.positions;  // same sizes: copies into the existing storage
      rotations = f.rotations;
      f.rig->SolveBody(positions, rotations, f.pose->Bones(), 1.0f / 60.0f);
    };
    frame();
    frame();
    ASSERT_LT(f.rig->Builder()->RightClearance()->LastContext().bodyValue, 0.0f) << "the clearance works";
    const ::test_support::AllocationScope scope;
    for (int i = 0; i < kWarmFrames; ++i) frame();
    EXPECT_EQ(scope.Count(), 0) << "scale " << scale;
    engine::Scene::Clear();
  }
}

TEST(IkRigAllocation, WarmAvatarPassesAllocateNothing) {
  const test_support::HumanoidFixture humanoid = test_support::BuildHumanoid();
  const std::vector<Matrix4x4> rest = test_support::RigRestLocals(humanoid);
  std::vector<Matrix4x4> out;
  IkRig::SolveAvatar(rest, out, 1.0f, 1.0f, 1.0f, 1.0f);
  const ::test_support::AllocationScope scope;
  for (int i = 0; i < kWarmFrames; ++i) IkRig::SolveAvatar(rest, out, 1.0f, 0.5f, 0.3f, 0.2f);
  EXPECT_EQ(scope.Count(), 0);
  engine::Scene::Clear();
}

}  // namespace
}  // namespace appweave
