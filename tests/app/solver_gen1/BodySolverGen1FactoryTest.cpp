/*
 * Takes the route an application uses: the installed factory seam makes the alias table, a layout
 * definition is derived from it, and the solver host is set up, bound and asked to solve. Setup
 * has to come before BindRig, and the host must report ready before Solve. One rig serves as both
 * source and target, so a good solve should leave the posed avatar almost where it was.
 */
#include "app/solver_gen1/BodySolverGen1Factory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/avatar/RigSource.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SolverHost.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using S = SkeletonDefinition;

class BodySolverGen1FactoryTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
};

TEST_F(BodySolverGen1FactoryTest, TheSolverHostBindsAndSolvesThroughTheInstalledFactory) {
  auto avatar = test_support::MakeRiggedAvatar();
  auto aliases = BodySolverGen1Seam::Get().CreateBoneNameAliasTable(*avatar.rig);
  ASSERT_NE(aliases, nullptr);
  const auto definition = test_support::LayoutDefinition(*avatar.rig, dynamic_cast<BoneNameAliasTable&>(*aliases));
  SolverHost host;
  host.Setup(definition, avatar.rig);
  EXPECT_EQ(host.HostB(), nullptr);  // a definition from a binding runs the first generation
  host.BindRig(std::make_shared<RigSource>(engine::Ref<SkeletonPose>{}, avatar.rig, aliases));
  ASSERT_TRUE(host.IsReady());
  // Reports each binding issue as a failure of its own, so the message is visible and not just a
  // count.
  for (const auto& issue : host.Issues()) ADD_FAILURE() << issue.Message();

  // The avatar bends its left elbow; the solve puts the same bend back on the rig.
  const auto elbow = avatar.humanoid.Bone(S::LeftForeArm);
  elbow->SetLocalRotation(Quaternion::Euler(0.0f, 50.0f, 0.0f));
  // Read before the solve, because Solve writes to this same rig and would overwrite the expected
  // position.
  const engine::Vector3 hand = avatar.humanoid.Bone(S::LeftHand)->position();
  host.Solve({true, true, true, true}, nullptr, 1.0f / SolverHost::kFrameRate, nullptr, std::nullopt);
  EXPECT_TRUE(test_support::Near(avatar.humanoid.Bone(S::LeftHand)->position(), hand, 0.02f));
  // A broken solve could spread NaN or infinity to bones that the hand check never looks at, so
  // each bone of the rig is tested.
  for (const auto& bone : avatar.rig->Bones()) {
    const auto p = bone->position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

}  // namespace
}  // namespace appweave
