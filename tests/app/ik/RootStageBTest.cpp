/*
 * Checks how the root stage carries the source's root motion over to a target of other
 * proportions. Setup measures the two rest poses and derives the height and limb ratios,
 * CopySettings supplies the scales and the offset, PlaceRoot writes the root into the work pose,
 * and ApplyLift then raises it by a smoothed amount. The lift and its velocity live in the stage
 * from frame to frame, so the order of calls and the time step matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/foundation/Errors.h"
#include "app/ik/RootStageB.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::HumanoidProfileB;
using test_support::Near;
using test_support::TestRigProfileB;

constexpr int32_t kHips = 1;
constexpr float kDt = 1.0f / 60.0f;

// Binds a stage to two equal humanoids, so its ratios start at 1. Tests that need other
// proportions set up a stage of their own.
class RootStage : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works on an unbound stage.
  void SetUp() override { ASSERT_TRUE(stage_.Setup(*source_, *target_, issues_)); }

  std::unique_ptr<TestRigProfileB> source_ = HumanoidProfileB();
  std::unique_ptr<TestRigProfileB> target_ = HumanoidProfileB();
  std::vector<RigValidationIssueB> issues_;
  RootStageB stage_;
};

TEST_F(RootStage, IdenticalRigsAtRestKeepTheRootsRestLocal) {
  EXPECT_FLOAT_EQ(stage_.HeightRatio(), 1.0f);
  EXPECT_FLOAT_EQ(stage_.LimbRatio(), 1.0f);
  EXPECT_FLOAT_EQ(stage_.EndHeight1(), 0.08f) << "the left ankle";
  EXPECT_TRUE(stage_.EndBonesFound());
  const PoseHierarchy input = source_->RestCopy();
  PoseHierarchy work = target_->RestCopy();
  stage_.PlaceRoot(input, work);
  EXPECT_TRUE(Near(work.LocalRef(kHips), target_->RestPose()->LocalRef(kHips), 1e-5f));
  // Bone 53 is not placed by itself; it is right only if the globals below the root were refreshed
  // too.
  EXPECT_TRUE(Near(work.GlobalRef(53).GetPosition(), target_->RestPose()->GlobalRef(53).GetPosition()))
      << "the bones below follow";
}

TEST_F(RootStage, VerticalScaleScalesTheRootHeightHorizontalKeepsItInPlace) {
  const PoseHierarchy input = source_->RestCopy();
  PoseHierarchy work = target_->RestCopy();
  SolverDataC2Transform data;
  data.FactorC = 0.5f;  // vertical scale
  data.FactorD = 3.0f;  // horizontal scale
  stage_.CopySettings(data);
  stage_.PlaceRoot(input, work);
  // The rest root is at (0, 1, 0): the height becomes 1 * 0.5, and the factor 3 has no horizontal
  // move to enlarge.
  EXPECT_TRUE(Near(work.GlobalRef(kHips).GetPosition(), {0.0f, 0.5f, 0.0f}));
  EXPECT_TRUE(Near(stage_.RootPosition(), {0.0f, 0.5f, 0.0f}));
}

TEST_F(RootStage, MotionIsScaledByTheRootHeights) {
  // A target half the size: a source move of 0.4 becomes 0.2 (the proportions are equal).
  auto small = HumanoidProfileB(0.5f);
  RootStageB stage;
  ASSERT_TRUE(stage.Setup(*source_, *small, issues_));
  EXPECT_FLOAT_EQ(stage.HeightRatio(), 0.5f);
  EXPECT_NEAR(stage.LimbRatio(), 1.0f, 1e-5f);
  PoseHierarchy input = source_->RestCopy();
  input.SetLocalMatrix(kHips, Matrix4x4::TRS({0.4f, 1.0f, 0.0f}, Quaternion::Euler(0.0f, 30.0f, 0.0f), Vector3::one));
  // The local matrix was changed directly, so the globals from the hips down are recomputed before
  // the stage reads the pose.
  input.UpdateGlobalsFrom(kHips);
  PoseHierarchy work = small->RestCopy();
  stage.PlaceRoot(input, work);
  // Both parts follow the height ratio: 0.4 * 0.5 = 0.2 sideways and 1.0 * 0.5 = 0.5 up. The
  // rotation is taken over unscaled.
  EXPECT_TRUE(Near(work.GlobalRef(kHips).GetPosition(), {0.2f, 0.5f, 0.0f}));
  EXPECT_TRUE(test_support::SameRotation(work.GlobalRef(kHips).rotation(), Quaternion::Euler(0.0f, 30.0f, 0.0f)));
}

TEST_F(RootStage, LimbRatioFallsBackToTheOtherLegThenToOne) {
  // The same root heights, the source's thighs half as long: the target's legs are longer per
  // unit of root height.
  auto target = HumanoidProfileB();
  auto source = HumanoidProfileB();
  auto shortLegs = source->RestCopy();
  // The knee's local offset is the thigh, so halving it shortens the thigh and leaves the hips
  // where they are.
  for (const int32_t knee : {48, 52}) {
    const Matrix4x4& local = shortLegs.LocalRef(knee);
    shortLegs.SetLocalMatrix(knee, Matrix4x4::TRS(local.GetPosition() * 0.5f, Quaternion::identity, Vector3::one));
  }
  shortLegs.UpdateGlobalsFrom(0);
  source->SetRestPose(std::make_shared<PoseHierarchy>(shortLegs));
  const float sourceLeg = 0.215f + 0.44f;  // hip to knee halved, knee to ankle
  const float targetLeg = 0.43f + 0.44f;
  RootStageB stage;
  ASSERT_TRUE(stage.Setup(*source, *target, issues_));
  // With equal root heights the ratio is just the leg lengths, 0.87 / 0.655, about 1.328.
  EXPECT_NEAR(stage.LimbRatio(), targetLeg / sourceLeg, 1e-4f);

  target->SetSlot(1, {51}, -1, -1);  // the left leg has one bone: the right leg is measured
  // Setup may run again on a bound stage and has to measure afresh. The ratio stays the same
  // because both source thighs were halved.
  ASSERT_TRUE(stage.Setup(*source, *target, issues_));
  EXPECT_NEAR(stage.LimbRatio(), targetLeg / sourceLeg, 1e-4f);
  target->SetSlot(2, {}, -1, -1);
  ASSERT_TRUE(stage.Setup(*source, *target, issues_));
  // With neither leg measurable the ratio is exactly 1, and the value of the previous Setup must
  // not linger.
  EXPECT_EQ(stage.LimbRatio(), 1.0f);
  // Falling back is not a rig fault: Setup succeeds and reports nothing.
  EXPECT_TRUE(issues_.empty());
}

TEST_F(RootStage, ZeroHeightsGiveRatioOneNeverNaN) {
  auto flat = HumanoidProfileB();
  PoseHierarchy lowered = flat->RestCopy();
  lowered.SetLocalMatrix(kHips, Matrix4x4::identity);  // hips on the floor
  lowered.UpdateGlobalsFrom(0);
  flat->SetRestPose(std::make_shared<PoseHierarchy>(lowered));
  RootStageB stage;
  ASSERT_TRUE(stage.Setup(*flat, *target_, issues_));
  // The source height is the divisor of this ratio and is 0 here, so the stage has to answer 1
  // instead of dividing.
  EXPECT_EQ(stage.HeightRatio(), 1.0f);
  EXPECT_EQ(stage.LimbRatio(), 1.0f);
  PoseHierarchy work = target_->RestCopy();
  stage.PlaceRoot(flat->RestCopy(), work);
  // Bone 54 is the last of the leg's bones, so a non-finite value in the root's matrix would show
  // up in its global matrix.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(work.GlobalRef(54)[i]));
}

TEST_F(RootStage, ATargetWithoutRootIsReportedAndNotBound) {
  auto rootless = HumanoidProfileB();
  rootless->SetPelvis(-1);
  RootStageB stage;
  // A target without a root cannot be driven: Setup returns false and adds a single issue with
  // code 1 and no subject.
  EXPECT_FALSE(stage.Setup(*source_, *rootless, issues_));
  ASSERT_EQ(issues_.size(), 1u);
  EXPECT_EQ(issues_[0].Code(), 1);
  EXPECT_EQ(issues_[0].Subject(), nullptr);
  EXPECT_FALSE(issues_[0].Message().empty());
  PoseHierarchy work = target_->RestCopy();
  // The failed Setup leaves the stage unbound, and using it is an error rather than a silent
  // no-op.
  EXPECT_THROW(stage.PlaceRoot(work, work), InvalidOperationError);
}

TEST_F(RootStage, LimbEndBonesPreferTheFootEndsAndNeedAnEndEntry) {
  EXPECT_EQ(stage_.FindLimbEndBone(1, target_->GetJointSlot(1).get()), 53);
  EXPECT_EQ(stage_.FindLimbEndBone(3, target_->GetJointSlot(3).get()), -1) << "only the two leg types";
  EXPECT_EQ(stage_.FindLimbEndBone(1, nullptr), -1);
  // The stage is already set up, yet the next call must see this change, so the foot end is read
  // from the profile at the time of the call. It takes precedence over the slot's own end, 53.
  target_->SetFootEnds(54, -1);
  EXPECT_EQ(stage_.FindLimbEndBone(1, target_->GetJointSlot(1).get()), 54);
  // The last argument is the index of the end entry in the bone list. With -1 the answer is -1;
  // the last listed bone is not taken in its place.
  target_->SetSlot(2, {47, 48, 49, 50}, 0, -1);  // no end entry
  EXPECT_EQ(stage_.FindLimbEndBone(2, target_->GetJointSlot(2).get()), -1);
}

TEST_F(RootStage, TheLiftNearsAConstantTargetWithoutPassingIt) {
  PoseHierarchy work = target_->RestCopy();
  const PoseHierarchy input = source_->RestCopy();
  float previous = 0.0f;
  // 120 frames of 1/60 s are two seconds, enough to come within 0.0001 of the target.
  for (int frame = 0; frame < 120; ++frame) {
    // The work pose is reused, so the root is placed anew before each lift; otherwise the lifts of
    // all frames would add up.
    stage_.PlaceRoot(input, work);
    stage_.ApplyLift(input, work, kDt, 0.1f);
    // The lift may neither fall back nor overshoot while the target stays at 0.1.
    EXPECT_GE(stage_.Lift(), previous);
    EXPECT_LE(stage_.Lift(), 0.1f);
    previous = stage_.Lift();
  }
  EXPECT_NEAR(stage_.Lift(), 0.1f, 1e-4f);
  EXPECT_NEAR(work.GlobalRef(kHips).m13, 1.1f, 1e-4f);

  // A frame without time keeps the lift and its velocity and still applies the lift.
  stage_.ResetLift();
  // One real step leaves the lift on its way, with a value and a velocity that can be seen to stay
  // unchanged below.
  stage_.ApplyLift(input, work, kDt, 0.2f);
  const float lift = stage_.Lift();
  const float velocity = stage_.LiftVelocity();
  for (const float dt : {0.0f, -kDt, std::nanf("")}) {
    stage_.PlaceRoot(input, work);
    // The target 0.5 is far from the current lift, so a step that advanced in spite of its dt
    // would show.
    stage_.ApplyLift(input, work, dt, 0.5f);
    EXPECT_EQ(stage_.Lift(), lift);
    EXPECT_EQ(stage_.LiftVelocity(), velocity);
    EXPECT_NEAR(work.GlobalRef(kHips).m13, 1.0f + lift, 1e-6f);
  }
}

TEST_F(RootStage, LiftOffsetIsAddedAndADisabledLiftChangesNothing) {
  PoseHierarchy work = target_->RestCopy();
  const PoseHierarchy input = source_->RestCopy();
  SolverDataC2Transform data;
  data.OffsetC = {0.0f, 0.0f, 0.25f};
  stage_.CopySettings(data);
  stage_.ApplyLift(input, work, kDt, 0.0f);
  // The lift target is 0, so the whole change is the offset, 0.25 along z.
  EXPECT_TRUE(Near(work.GlobalRef(kHips).GetPosition(), {0.0f, 1.0f, 0.25f}));

  data.Switch = false;
  stage_.CopySettings(data);
  PoseHierarchy untouched = target_->RestCopy();
  stage_.ApplyLift(input, untouched, kDt, 0.3f);
  // The tolerance is 0: a disabled lift must not touch the matrix at all.
  EXPECT_TRUE(Near(untouched.LocalRef(kHips), target_->RestPose()->LocalRef(kHips), 0.0f));
  // The smoothing does not advance toward 0.3 in the background either.
  EXPECT_EQ(stage_.Lift(), 0.0f);
}

TEST_F(RootStage, ARootWithoutParentUsesTheIdentity) {
  // Three bones, the root being bone 0 itself, 0.8 above the floor.
  const std::vector<Matrix4x4> locals{Matrix4x4::TRS({0.0f, 0.8f, 0.0f}, Quaternion::identity, Vector3::one),
                                      Matrix4x4::TRS({0.0f, -0.4f, 0.0f}, Quaternion::identity, Vector3::one),
                                      Matrix4x4::TRS({0.0f, -0.4f, 0.0f}, Quaternion::identity, Vector3::one)};
  TestRigProfileB tiny({-1, 0, 1}, locals, 0);
  RootStageB stage;
  ASSERT_TRUE(stage.Setup(tiny, tiny, issues_));
  PoseHierarchy input = tiny.RestCopy();
  input.SetLocalMatrix(0, Matrix4x4::TRS({0.1f, 0.7f, 0.0f}, Quaternion::identity, Vector3::one));
  input.UpdateGlobalsFrom(0);
  PoseHierarchy work = tiny.RestCopy();
  stage.PlaceRoot(input, work);
  // Bone 0 has no parent, so its local matrix is also its global one, and the source position
  // arrives unchanged.
  EXPECT_TRUE(Near(work.LocalRef(0).GetPosition(), {0.1f, 0.7f, 0.0f}));
}

}  // namespace
}  // namespace appweave
