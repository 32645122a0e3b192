#include "app/solver_gen2/LimbSolveStateB.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;
using test_support::SameRotation;

constexpr float kTargetTolerance = 1e-4f;  // metres
constexpr float kAngleTolerance = 0.05f;   // degrees

class LimbSolveStateBTest : public test_support::Gen2SolverTest {
 protected:
  Vector3 RestPosition(const RigProfileBaseB& profile, int32_t bone) const {
    return profile.RestPose()->GlobalRef(bone).GetPosition();
  }
  // The target of limbType for the input pose, the working pose at the target's rest.
  void Target(int32_t limbType, const PoseHierarchy& input, Vector3& position, Quaternion& rotation) {
    const PoseHierarchy work(*p_.plain->RestPose());
    State(limbType).ComputeTarget(input, work, position, rotation);
  }
};

TEST_F(LimbSolveStateBTest, InitMeasuresBothRigsAndBuildsTheReachCurve) {
  Bind();
  ASSERT_TRUE(Init());
  const struct {
    int32_t type;
    Vector3 axis;
    Vector3 bend;
  } cases[] = {{1, Vector3::down, Vector3::forward},
               {2, Vector3::down, Vector3::forward},
               {4, Vector3::left, Vector3::back},
               {5, Vector3::right, Vector3::forward}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const LimbSolveStateB& s = State(c.type);
    EXPECT_TRUE(s.Ready());
    EXPECT_TRUE(s.SetupDone());
    EXPECT_EQ(s.DefaultAxis(), c.axis);
    EXPECT_EQ(s.DefaultBendAxis(), c.bend);
    const float length =
        (RestPosition(*p_.plain, s.TargetEndBone()) - RestPosition(*p_.plain, s.TargetRootBone())).magnitude();
    EXPECT_NEAR(s.TargetLength(), length, 1e-6f);
    EXPECT_NEAR(s.SourceLength(), length, 1e-6f);  // one rig on both sides
    EXPECT_FLOAT_EQ(s.HeightRatio(), 1.0f);
    // (0, 0), the widths over the lengths (both halved when the target is wider than long), (1, 1).
    const auto& curve = s.ReachCurve();
    ASSERT_EQ(curve.length(), 3);
    const float half = s.TargetWidth() > s.TargetLength() ? 0.5f : 1.0f;
    EXPECT_FLOAT_EQ(curve[1].time, half * s.SourceWidth() / s.SourceLength());
    EXPECT_FLOAT_EQ(curve[1].value, half * s.TargetWidth() / s.TargetLength());
    EXPECT_FLOAT_EQ(curve[2].time, 1.0f);
    // The legs' tips rest where the rig's toes do.
    if (c.type <= 2) {
      EXPECT_NE(s.GetTipBone(), s.TargetEndBone());
      EXPECT_FLOAT_EQ(s.TipRestHeight(), RestPosition(*p_.plain, s.GetTipBone()).y);
    } else {
      EXPECT_EQ(s.GetTipBone(), -1);
      EXPECT_EQ(s.TipRestHeight(), 0.0f);
    }
  }
  EXPECT_TRUE(State(2).HasSecondLegTip());
  EXPECT_FALSE(State(1).HasSecondLegTip());
  EXPECT_TRUE(issues_.empty());

  // Reset clears the frame state and keeps the set-up.
  LimbSolveStateB& leg = State(1);
  leg.SetAuxVector({1, 2, 3});
  leg.SetFloorLift(0.2f);
  leg.Reset();
  EXPECT_TRUE(leg.FirstFrame());
  EXPECT_FALSE(leg.WasInContact());
  EXPECT_EQ(leg.FloorLift(), 0.0f);
  EXPECT_EQ(leg.AuxVector(), Vector3(1, 2, 3));
  EXPECT_TRUE(leg.Ready());
  EXPECT_FLOAT_EQ(leg.TipRestHeight(), RestPosition(*p_.plain, leg.GetTipBone()).y);
}

TEST_F(LimbSolveStateBTest, DegenerateSourcesAreReportedAndTheirLimbsLeftAlone) {
  // Hips at height 0: the height ratio falls back to 1, one issue per limb.
  r_ = GroundedHips();
  p_ = test_support::BindBoth(r_);
  ASSERT_TRUE(Init());
  for (const int32_t type : {1, 2, 4, 5}) EXPECT_FLOAT_EQ(State(type).HeightRatio(), 1.0f) << type;
  // (The root stage reports the same rig in its own words.)
  int heightIssues = 0;
  for (const auto& issue : issues_) heightIssues += issue.Code() == rig_issue_codes_b::kZeroSourceHeight ? 1 : 0;
  EXPECT_EQ(heightIssues, 4);

  // A source arm whose joints coincide has no length: that limb is not solved, the others are.
  issues_.clear();
  Bind();
  auto rest = std::make_shared<PoseHierarchy>(*p_.tables->RestPose());
  const auto arm = p_.tables->GetJointSlot(4)->BoneIndices();
  for (std::size_t i = static_cast<std::size_t>(p_.tables->GetJointSlot(4)->Kind2Position()) + 1; i < arm.size(); ++i) {
    const Matrix4x4 local = rest->LocalRef(arm[i]);
    rest->SetLocalMatrix(arm[i], Matrix4x4::TRS(Vector3::zero, local.rotation(), Vector3::one));
  }
  rest->UpdateGlobalsFrom(0);
  p_.tables->SetRestPose(rest);
  ASSERT_TRUE(Init());
  EXPECT_FALSE(State(4).Ready());
  EXPECT_TRUE(State(4).SetupDone());
  EXPECT_EQ(State(4).ReachCurve().length(), 2);  // no middle key from a zero length
  EXPECT_TRUE(State(5).Ready());
  ASSERT_EQ(issues_.size(), 1u);
  EXPECT_EQ(issues_[0].Code(), rig_issue_codes_b::kZeroSourceLimb);
  Vector3 position(9, 9, 9);
  Quaternion rotation;
  Target(4, *rest, position, rotation);
  EXPECT_EQ(position, Vector3::zero);  // the neutral target
  EXPECT_EQ(rotation, Quaternion::identity);
}

TEST_F(LimbSolveStateBTest, RescaleAcrossAndPushOut) {
  // |a| beyond the tip zone or no offset from the axis: only the axis component changes.
  EXPECT_EQ(LimbSolveStateB::RescaleAcross(1.0f, {0.997f, 0.3f, 0.1f}, 0.5f), Vector3(0.5f, 0.3f, 0.1f));
  EXPECT_EQ(LimbSolveStateB::RescaleAcross(1.0f, {0.2f, 0.001f, 0.001f}, 0.5f), Vector3(0.5f, 0.001f, 0.001f));
  // On the unit circle: (0.6, 0.8) moved to a = 0 reaches the circle's top; the same axis value
  // keeps the point.
  const Vector3 top = LimbSolveStateB::RescaleAcross(1.0f, {0.6f, 0.8f, 0.0f}, 0.0f);
  EXPECT_TRUE(Near(top, {0.0f, 1.0f, 0.0f}, 1e-5f));
  EXPECT_TRUE(Near(LimbSolveStateB::RescaleAcross(1.0f, {0.6f, 0.0f, 0.8f}, 0.6f), {0.6f, 0.0f, 0.8f}, 1e-5f));

  EXPECT_FLOAT_EQ(LimbSolveStateB::PushOut(1.5f, 4.0f), 1.0f - std::pow(0.00999999f, 4.0f));
  EXPECT_EQ(LimbSolveStateB::PushOut(0.0f, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(LimbSolveStateB::PushOut(0.5f, 2.0f), 0.75f);
}

TEST_F(LimbSolveStateBTest, TheSourceRestPoseAimsEveryLimbAtItsRestEnd) {
  Bind();
  ASSERT_TRUE(Init());
  for (const int32_t type : {1, 2, 4, 5}) {
    SCOPED_TRACE(type);
    Vector3 position;
    Quaternion rotation;
    Target(type, *p_.tables->RestPose(), position, rotation);
    const Matrix4x4& end = p_.plain->RestPose()->GlobalRef(State(type).TargetEndBone());
    EXPECT_TRUE(Near(position, end.GetPosition(), kTargetTolerance));
    EXPECT_TRUE(SameRotation(rotation, end.rotation()));
  }
  // A disabled limb gives the neutral target.
  data_->Limbs->at(2)->Params->Enabled = false;
  solver_->ApplySolverData(*data_);
  Vector3 position(1, 1, 1);
  Quaternion rotation;
  Target(4, *p_.tables->RestPose(), position, rotation);
  EXPECT_EQ(position, Vector3::zero);
}

TEST_F(LimbSolveStateBTest, TheReachCurvePullsAnArmOnlyAcrossTheMidline) {
  Bind();
  // A target whose arm 4 (the avatar's left, along -x) starts 15 cm further out: a wider target
  // gives a reach curve that differs from the identity.
  test_support::Gen2Rig wide = test_support::BuildGen2Rig({.origin = {3, 0, 0}});
  const auto leftArm = wide.humanoid.Bone(SkeletonDefinition::LeftArm);
  leftArm->SetLocalPosition(leftArm->localPosition() + Vector3(-0.15f, 0, 0));
  wide.rig->ComputeRestPose();
  BindTarget(std::move(wide));
  data_->Limbs->at(2)->Params->ExtraValue1 = 1.0f;  // full lateral weight for arm 4
  ASSERT_TRUE(Init());
  const LimbSolveStateB& arm = State(4);
  const int32_t upper = arm.SourceSlot()->BoneIndices()[static_cast<std::size_t>(arm.SourceSlot()->Kind2Position())];
  const Vector3 tR = RestPosition(*p_.plain, arm.TargetRootBone());
  const float Lt = arm.TargetLength();
  const float scale = Lt / arm.SourceLength();
  // Turned about y by 30 degrees arm 4 still points outward (-x), by 150 degrees it crosses the
  // midline.
  for (const float degrees : {30.0f, 150.0f}) {
    SCOPED_TRACE(degrees);
    PoseHierarchy input(*p_.tables->RestPose());
    TurnWorld(input, upper, Quaternion::AngleAxis(degrees, Vector3::up));
    const Vector3 v =
        (input.GlobalRef(arm.SourceEndBone()).GetPosition() - input.GlobalRef(upper).GetPosition()) * scale;
    Vector3 position;
    Quaternion rotation;
    Target(4, input, position, rotation);
    if (v.x < 0.0f) {
      EXPECT_TRUE(Near(position - tR, v, kTargetTolerance));
    } else {
      // x' = the curve's value at |x| / Lt, times Lt (the trunk frame is the world's at rest).
      const float expected = arm.ReachCurve().Evaluate(std::fabs(v.x / Lt)) * Lt;
      EXPECT_NEAR((position - tR).x, expected, kTargetTolerance);
      EXPECT_GT(std::fabs(expected - v.x), 1e-3f);  // the correction is visible
    }
  }
}

TEST_F(LimbSolveStateBTest, ArmSpreadTurnsAHangingArmBy45DegreesAndLeavesASidewaysOne) {
  Bind();
  data_->Limbs->at(2)->Params->ExtraValue6 = 1.0f;  // spread above the horizontal
  data_->Limbs->at(2)->Params->ExtraValue7 = 1.0f;  // and below it
  ASSERT_TRUE(Init());
  const LimbSolveStateB& arm = State(4);
  const int32_t upper = arm.SourceSlot()->BoneIndices()[static_cast<std::size_t>(arm.SourceSlot()->Kind2Position())];
  const Vector3 tR = RestPosition(*p_.plain, arm.TargetRootBone());

  // Straight out to the side: not turned.
  Vector3 position;
  Quaternion rotation;
  Target(4, *p_.tables->RestPose(), position, rotation);
  EXPECT_TRUE(Near(position, RestPosition(*p_.plain, arm.TargetEndBone()), kTargetTolerance));

  // Hanging down (turned from -x to -y about z): turned 45 degrees away from the body.
  PoseHierarchy input(*p_.tables->RestPose());
  TurnWorld(input, upper, Quaternion::AngleAxis(90.0f, Vector3::forward));
  ASSERT_LT(Vector3::Angle(input.GlobalRef(arm.SourceEndBone()).GetPosition() - input.GlobalRef(upper).GetPosition(),
                           Vector3::down),
            0.01f);
  Target(4, input, position, rotation);
  EXPECT_NEAR(Vector3::Angle(position - tR, Vector3::down), 45.0f, kAngleTolerance);
  EXPECT_LT((position - tR).x, 0.0f);  // toward the arm's own side
}

TEST_F(LimbSolveStateBTest, BlendToTransformAndFloorLift) {
  Bind();
  const auto holder = engine::GameObject::Create("override")->transform();
  holder->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
  auto& params = *data_->Limbs->at(3)->Params;
  params.TargetTransform = holder;
  params.TransformWeight = 2.0f;  // beyond 1: the full pull
  params.TargetPositionOffset = {0.1f, 0, 0};
  params.TargetRotationOffset = {0, 0, 30};
  ASSERT_TRUE(Init());
  const LimbSolveStateB& arm = State(5);
  EXPECT_TRUE(arm.HasOverrideTarget());
  Vector3 position(5, 5, 5);
  Quaternion rotation = Quaternion::identity;
  arm.BlendToTransform(position, rotation);
  EXPECT_TRUE(Near(position, holder->localToWorldMatrix().MultiplyPoint3x4({0.1f, 0, 0})));
  EXPECT_TRUE(SameRotation(rotation, holder->rotation() * Quaternion::Euler(0, 0, 30)));

  // Floor lift: legs report (floor mode 1) how far a point is below the floor height.
  const LimbSolveStateB& leg = State(1);
  const float floor = leg.TipRestHeight();
  EXPECT_FLOAT_EQ(leg.GetFloorLift({0, floor - 0.05f, 0}), 0.05f);
  EXPECT_EQ(leg.GetFloorLift({0, floor + 0.05f, 0}), 0.0f);
  EXPECT_EQ(State(4).GetFloorLift({0, -1.0f, 0}), 0.0f);  // arms: floor mode 2
}

}  // namespace
}  // namespace appweave
