/*
 * Covers the two optional arm stages of the first solver: when they are created, who receives
 * them, how strongly the spring stage reacts, and whether full solves stay finite. The IK
 * kinematics behind them come from a test double, installed through a scoped seam or passed
 * straight to a stage's constructor. EnableStages switches the options on and makes the solver
 * create its stages again, so options or a seam changed later have no effect until CreateStages is
 * called once more.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/avatar/SkeletonDefinition.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/solver_gen1/ChainStageA.h"
#include "app/solver_gen1/SpringStageA.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/app/solver_gen1/StageKinematicsDouble.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Vector3;
using S = SkeletonDefinition;
using test_support::Gen1Rig;

class SolverStagesTest : public test_support::SceneTest {
 protected:
  void SetUp() override { test_support::InstallGen1Seams(); }
  // The options are read when the stages are created, so all three are set before the call.
  static void EnableStages(Gen1Rig& r) {
    r.data->ChainStage->Enabled = true;
    r.data->SpringStage->Enabled = true;
    r.data->Stance->Enabled = true;
    r.solver->CreateStages(*r.data);
  }
};

TEST_F(SolverStagesTest, StagesAreMadeOnlyWithTheKinematicsAndGoToTheArms) {
  Gen1Rig r(test_support::MakeRiggedAvatar());
  {
    // Hides the kinematics for this block only; the destructor at its end makes room for the
    // double installed below.
    test_support::ScopedSeam<IStageKinematics> none(nullptr);
    engine::LogCapture log;
    EnableStages(r);
    // The repeat is deliberate: a second failed creation must not add a second warning.
    EnableStages(r);
    EXPECT_EQ(r.solver->ChainStage(), nullptr);
    EXPECT_EQ(r.solver->SpringStage(), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);  // said once
  }
  test_support::ScopedSeam<IStageKinematics> kinematics(std::make_shared<test_support::StageKinematicsDouble>());
  EnableStages(r);
  ASSERT_NE(r.solver->ChainStage(), nullptr);
  ASSERT_NE(r.solver->SpringStage(), nullptr);
  const auto& states = r.solver->LimbStates();
  // States 0 and 1 are the legs, which get the stance source but no stage; 2 and 3 are the arms,
  // where it is the other way round.
  EXPECT_EQ(states[0]->ChainStage, nullptr);
  EXPECT_NE(states[0]->StanceSource, nullptr);
  EXPECT_EQ(states[2]->ChainStage, r.solver->ChainStage());
  EXPECT_EQ(states[3]->SpringStage, r.solver->SpringStage());
  EXPECT_EQ(states[3]->StanceSource, nullptr);
  // Chain options off: no stage even with the spring options on.
  r.data->ChainStage->Enabled = false;
  // The spring stage depends on the chain options as well, so turning those off removes both.
  r.solver->CreateStages(*r.data);
  EXPECT_EQ(r.solver->SpringStage(), nullptr);
}

TEST_F(SolverStagesTest, SpringWeightIsOneAtTheKneeRadiusAndZeroBeyondItsBand) {
  test_support::StageKinematicsDouble kinematics;
  Gen1Rig r(test_support::MakeRiggedAvatar());
  SpringStageA stage(r.tables, r.plain, *r.data->SpringStage, kinematics);
  RigWorldPoseSnapshot pose = test_support::CaptureInput(r);
  const SpringSideA& side = stage.SideRecord(4);
  // Indices into the captured pose come from the tables, since humanoid bone numbers do not
  // address it.
  int32_t kneeA = 0, kneeB = 0, hip = 0, ankle = 0, clavicle = 0;
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::LeftLeg), kneeA));
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::RightLeg), kneeB));
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::LeftUpLeg), hip));
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::LeftFoot), ankle));
  ASSERT_TRUE(r.tables.TryGetBoneIndex(r.source.humanoid.Bone(S::LeftShoulder), clavicle));
  // The straight distance from hip to ankle is the unit in which the stage's distances are
  // expressed below.
  const float legLength = (pose.GlobalRef(ankle).GetPosition() - pose.GlobalRef(hip).GetPosition()).magnitude();

  // Moves the whole arm (from the clavicle) so its predicted hand point P1 lands on where.
  auto placeHand = [&](Vector3 where) {
    const Vector3 wrist = pose.GlobalRef(side.sourceEnd).GetPosition();
    // The predicted point lies beyond the wrist by 0.3 of the source radius, along the direction
    // in which the parent link aims.
    const Vector3 p1 = wrist + side.sourceParentLink.AimDirection(pose) * (side.sourceRadius * 0.3f);
    Matrix4x4 local = pose.LocalRef(clavicle);
    // The shift is wanted in world space but is added to a local matrix, so it is turned into the
    // space of the clavicle's parent. MultiplyVector leaves out the translation, as a difference
    // of points has none. The whole arm moves without turning, so the aim direction stays and P1
    // lands exactly on the wanted place.
    const Vector3 shift = pose.GlobalRef(pose.ParentIndices()[static_cast<size_t>(clavicle)]).inverse().MultiplyVector(where - p1);
    local.m03 += shift.x;
    local.m13 += shift.y;
    local.m23 += shift.z;
    pose.SetLocalMatrix(clavicle, local);
    pose.UpdateGlobalsFrom(clavicle);
  };
  // Equidistant from both knees at 0.28 leg lengths: both legs answer 1.
  const Vector3 a = pose.GlobalRef(kneeA).GetPosition();
  const Vector3 b = pose.GlobalRef(kneeB).GetPosition();
  const float half = (b - a).magnitude() * 0.5f;
  const float radius = 0.28f * legLength;
  // By Pythagoras: with knees 0.09 from the middle and a radius of 0.25, going 0.233 forward puts
  // the hand 0.25 from each knee. The radius must exceed half the knee distance, or the root has
  // no real value.
  placeHand((a + b) * 0.5f + Vector3::forward * std::sqrt(radius * radius - half * half));
  stage.Run(pose, pose, 1.0f / 60.0f);  // same rig: the work pose is the source pose
  EXPECT_NEAR(stage.GetWeight(4), 1.0f, 1e-4f);

  // A second stage starts without anything remembered from the first run, so the weight must be 0
  // at once, not after fading.
  SpringStageA far(r.tables, r.plain, *r.data->SpringStage, kinematics);
  placeHand((a + b) * 0.5f + Vector3::forward * (3.0f * legLength));
  far.Run(pose, pose, 1.0f / 60.0f);
  EXPECT_EQ(far.GetWeight(4), 0.0f);
  // The soft two-bone step gets the stage's point and weight.
  EXPECT_TRUE(test_support::Near(far.SolveLimb(4, Vector3::zero, Vector3::one), Vector3::one));
}

TEST_F(SolverStagesTest, SolvingWithBothStagesStaysFinite) {
  test_support::ScopedSeam<IStageKinematics> kinematics(std::make_shared<test_support::StageKinematicsDouble>());
  Gen1Rig r(test_support::MakeRiggedAvatar());
  EnableStages(r);
  for (int frame = 0; frame < 30; ++frame) {
    RigWorldPoseSnapshot input = test_support::CaptureInput(r);
    // One frame in the middle has a zero time step, where a division by it would show; the later
    // frames then reveal a value that stuck in the state.
    r.solver->Update(true, true, true, true, &input, frame == 3 ? 0.0f : 1.0f / 60.0f, nullptr);
  }
  for (const Matrix4x4& m : r.solver->WorkingPose().GlobalMatrices()) {
    for (int e = 0; e < 16; ++e) ASSERT_TRUE(std::isfinite(m[e]));
  }
}

}  // namespace
}  // namespace appweave
