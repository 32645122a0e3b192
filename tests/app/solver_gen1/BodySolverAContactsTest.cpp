// The first-generation solver's floor contacts: every frame measures them afresh from its input.
#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/pose/RigBoneFlags.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/solver_gen1/BodySolverA.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;
using test_support::Gen1Rig;

constexpr float kStep = 1.0f / 60.0f;

class BodySolverAContactsTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
};

TEST_F(BodySolverAContactsTest, APlainPoseWithoutContactFlagsReleasesPlantedAnkles) {
  Gen1Rig r(test_support::MakeRiggedAvatar(), std::nullopt, /*init=*/false);
  // The source rig with its skeleton component, so the key-bone checks record their bones.
  const auto skeleton = r.source.humanoid.armature->gameObject()->AddComponent<SkeletonPose>();
  skeleton->Setup(r.source.humanoid.Bone(S::Hips));
  ASSERT_TRUE(r.tables.Bind(skeleton, r.source.rig, r.aliases).ok);
  ASSERT_TRUE(r.solver->InitA(r.issues));
  r.solver->CreateStages(*r.data);
  auto& flags = dynamic_cast<RigBoneFlags&>(*r.tables.BoneFlags());

  // The rest pose's ankles are below the contact height: a frame whose flags report both feet on
  // the floor plants them.
  r.tables.SetPairValue(false, false, {1.0f, 1.0f});
  RigWorldPoseSnapshot flagged = test_support::CaptureInput(r);
  ASSERT_TRUE(flagged.PoseFlags().has_value());
  ASSERT_LE(flagged.GlobalRef(flags.GetCheck(RigBoneFlags::AnkleA)->BoneIndex()).m13, flags.ContactHeight);
  r.solver->Update(false, false, false, false, &flagged, kStep, nullptr);
  ASSERT_TRUE(flags.Contact(RigBoneFlags::AnkleA));
  ASSERT_TRUE(flags.Contact(RigBoneFlags::AnkleB));

  // The same pose as a plain hierarchy carries no flags: neither ankle is in contact any more.
  PoseHierarchy plain = flagged;
  r.solver->Update(false, false, false, false, &plain, kStep, nullptr);
  EXPECT_FALSE(flags.Contact(RigBoneFlags::AnkleA));
  EXPECT_FALSE(flags.Contact(RigBoneFlags::AnkleB));
  EXPECT_FALSE(flags.IsLimbGrounded(1));
  EXPECT_FALSE(flags.IsLimbGrounded(2));
}

}  // namespace
}  // namespace appweave
