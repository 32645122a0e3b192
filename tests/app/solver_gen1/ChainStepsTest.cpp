// The limb plane pass and the trunk curve solver over the humanoid's profiles.
#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/solver_gen1/ChainCurveSolverA.h"
#include "app/solver_gen1/LimbPlanePassA.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Gen1Rig;

class ChainStepsTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
};

TEST_F(ChainStepsTest, PlanePassMovesAKneeBehindThePlaneIntoIt) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  // Here the view wraps the tables profile, the same one that numbers the captured source pose;
  // the trunk test uses the plain profile with its own rest pose.
  RigProfileChainView view(r.tables);
  LimbPlanePassA pass;
  pass.SetProfile(&view);
  RigWorldPoseSnapshot pose = test_support::CaptureInput(r);
  const auto leg = view.SlotBones(1);
  const int32_t hip = leg[0], knee = leg[1], ankle = leg[2];
  // Bend the knee backwards: thigh turned back, shin turned forward again.
  const Matrix4x4 thigh = pose.LocalRef(hip);
  // Replaces the thigh's local rotation with 20 degrees about x. The shin then gets -40, so
  // relative to the thigh's parent it stands at 20 - 40 = -20 degrees, which brings the ankle back
  // towards the hip's line.
  pose.SetLocalMatrix(hip, Matrix4x4::TRS(thigh.GetPosition(), Quaternion::Euler(20, 0, 0), Vector3::one));
  const Matrix4x4 shin = pose.LocalRef(knee);
  pose.SetLocalMatrix(knee, Matrix4x4::TRS(shin.GetPosition(), Quaternion::Euler(-40, 0, 0), Vector3::one));
  pose.UpdateGlobalsFrom(0);
  // Makes sure the knee really starts behind, since a knee already in the plane would let the
  // later checks pass without any work.
  ASSERT_LT(pose.GlobalRef(knee).GetPosition().z, -0.01f);
  const RigWorldPoseSnapshot before = pose;
  pass.Run(pose);  // off: nothing changes
  EXPECT_TRUE(test_support::Near(pose.GlobalRef(knee), before.GlobalRef(knee), 0.0f));
  pass.SetEnabled(true);
  pass.Run(pose);
  const Vector3 A = pose.GlobalRef(hip).GetPosition();
  const Vector3 M = pose.GlobalRef(knee).GetPosition();
  // The ankle and the other leg's first bone come from the pose before the pass, so the plane is
  // judged against the input and not against anything the pass moved.
  const Vector3 D = before.GlobalRef(ankle).GetPosition();
  const Vector3 O = before.GlobalRef(view.SlotBones(2)[0]).GetPosition();
  // The cross product is the unit normal of the plane through hip, ankle and the other leg's first
  // bone; its dot product with hip-to-knee is the knee's distance from that plane. The next two
  // checks require an unchanged thigh length and ankle position.
  EXPECT_NEAR(Vector3::Dot(M - A, Vector3::Cross(D - A, O - A).normalized()), 0.0f, 1e-4f);  // in the plane
  EXPECT_NEAR((M - A).magnitude(), (before.GlobalRef(knee).GetPosition() - A).magnitude(), 1e-4f);
  EXPECT_TRUE(test_support::Near(pose.GlobalRef(ankle).GetPosition(), before.GlobalRef(ankle).GetPosition(), 1e-4f));
}

TEST_F(ChainStepsTest, TrunkCurveMovesTheFirstBoneByItsOffsetAndKeepsTheEnd) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  RigProfileChainView view(r.plain);
  ChainCurveSolverA trunk;
  std::vector<RigValidationIssue> issues;
  ASSERT_TRUE(trunk.Setup(view, issues));
  ASSERT_TRUE(trunk.IsActive());
  PoseHierarchy pose = view.RestPose();
  const Matrix4x4 end = pose.GlobalRef(trunk.EndBone());
  // Before settings are applied the solve does nothing.
  trunk.Solve(pose, end.GetPosition() + Vector3(0.0f, 0.0f, 0.1f), end.rotation(), Vector3::zero, Vector3::zero);
  // The target lay 0.1 away along z, so an exact match shows that the call returned without
  // solving.
  EXPECT_TRUE(test_support::Near(pose.GlobalRef(trunk.EndBone()), end, 0.0f));
  trunk.ApplySettings(ChainCurveSettingsA{0.3f, nullptr});
  // With the end at its rest target and zero offsets, the curve must reproduce the rest pose,
  // which gives the baseline for the offset solve below.
  trunk.Solve(pose, end.GetPosition(), end.rotation(), Vector3::zero, Vector3::zero);
  for (const int32_t bone : trunk.Bones()) {
    EXPECT_TRUE(test_support::Near(pose.GlobalRef(bone), view.RestPose().GlobalRef(bone), 1e-4f)) << bone;
  }
  const Vector3 offset(0.0f, 0.0f, 0.05f);
  // The end target stays at rest while the first bone is shifted by 0.05 along z, so the curve has
  // to absorb the whole shift between its two ends.
  trunk.Solve(pose, end.GetPosition(), end.rotation(), offset, Vector3::zero);
  const int32_t first = trunk.Bones().front();
  EXPECT_TRUE(test_support::Near(pose.GlobalRef(first).GetPosition(),
                                 view.RestPose().GlobalRef(first).GetPosition() + offset, 1e-4f));
  EXPECT_TRUE(test_support::Near(pose.GlobalRef(trunk.EndBone()).GetPosition(), end.GetPosition(), 1e-4f));
  // A bone between follows part of the way.
  const int32_t middle = trunk.Bones()[2];
  // The shift fades along the chain: this bone must move by more than 0 but less than 0.05, which
  // rules out both a rigid shift and a first bone that moves alone.
  const float moved = pose.GlobalRef(middle).GetPosition().z - view.RestPose().GlobalRef(middle).GetPosition().z;
  EXPECT_GT(moved, 0.0f);
  EXPECT_LT(moved, offset.z);
}

}  // namespace
}  // namespace appweave
