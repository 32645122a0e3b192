// The limb chain solve (bend smoothing, reaching a target) and the leg pass (holds, knee weight).
#include <gtest/gtest.h>

#include <cmath>

#include "app/solver_gen2/LimbSolveStateB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "tests/app/solver_gen2/SolverTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::Near;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kReach = 1e-3f;  // metres: the chain solver's tolerance

class LegPassBTest : public test_support::Gen2SolverTest {
 protected:
  void SetUp() override {
    Bind();
    ASSERT_TRUE(Init());
  }
  // The candidate length whose confidence (the smooth step of its place between 0.5 % and 4 % of
  // span) is F.
  static float CandidateFor(float F, float span) {
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 60; ++i) {
      const float d = 0.5f * (lo + hi);
      (3 * d * d - 2 * d * d * d < F ? lo : hi) = d;
    }
    return (0.005f + 0.035f * 0.5f * (lo + hi)) * span;
  }
};

TEST_F(LegPassBTest, BendConfidenceHasHysteresis) {
  LimbSolveStateB& leg = State(1);
  LimbOptionsB bs;
  LimbChainContext context{Vector3::zero, {0, -0.5f, 0}, {0, -1, 0}, &bs, &leg};
  const float span = 1.0f;
  const Vector3 side = Vector3::right;
  // First use: taken as it is, confident from 0.8.
  EXPECT_EQ(leg.SmoothBendDirection(context, kDt, side * CandidateFor(0.9f, span)), side);
  EXPECT_TRUE(bs.Initialised);
  EXPECT_TRUE(bs.Confident);
  const struct {
    float F;
    bool confident;
  } steps[] = {{0.6f, true}, {0.45f, false}, {0.6f, false}, {0.85f, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.F);
    leg.SmoothBendDirection(context, kDt, side * CandidateFor(step.F, span));
    EXPECT_EQ(bs.Confident, step.confident);
  }
  // A candidate against the current direction is flipped before smoothing.
  EXPECT_TRUE(Near(leg.SmoothBendDirection(context, kDt, -side * CandidateFor(1.0f, span)), side));
}

TEST_F(LegPassBTest, ANearlyStraightLimbDriftsTowardItsLastConfidentBend) {
  LimbSolveStateB& leg = State(1);
  LimbOptionsB bs;
  bs.Initialised = true;
  bs.Direction = Vector3::forward;
  bs.LastConfident = Vector3::right;
  LimbChainContext context{Vector3::zero, {0, -0.5f, 0}, {0, -1, 0}, &bs, &leg};
  // Shorter than 0.5 % of the span: no confidence, the goal is the last confident direction and
  // the rate 1 - exp(-0.5 dt).
  const Vector3 result = leg.SmoothBendDirection(context, 1.0f, Vector3::forward * 0.001f);
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, result), 90.0f * (1.0f - std::exp(-0.5f)), 0.01f);
  EXPECT_EQ(bs.LastConfident, Vector3::right);
  // A zero step keeps the direction.
  const Vector3 kept = bs.Direction;
  EXPECT_TRUE(Near(leg.SmoothBendDirection(context, 0.0f, Vector3::forward * 0.001f), kept));
}

TEST_F(LegPassBTest, SolveLimbToReachesItsTargetAndReportsTheFloorLift) {
  const PoseHierarchy input(*p_.tables->RestPose());
  for (const int32_t type : {1, 4}) {
    SCOPED_TRACE(type);
    LimbSolveStateB& limb = State(type);
    PoseHierarchy work(*p_.plain->RestPose());
    const Matrix4x4 end = work.GlobalRef(limb.TargetEndBone());
    // 10 cm toward the limb's first bone: the chain must bend.
    const Vector3 root = work.GlobalRef(limb.TargetRootBone()).GetPosition();
    const Vector3 target = end.GetPosition() + (root - end.GetPosition()).normalized() * 0.1f;
    limb.SolveLimbTo(input, work, nullptr, kDt, target, end.rotation());
    EXPECT_TRUE(Near(work.GlobalRef(limb.TargetEndBone()).GetPosition(), target, kReach));
    EXPECT_TRUE(test_support::AllFinite(work));
  }
  // A floor 5 cm above the leg's resting tip: the solve reports the tip that far below it.
  LimbSolveStateB& leg = State(1);
  data_->Limbs->at(0)->Params->FloorHeight = leg.TipRestHeight() + 0.05f;
  solver_->ApplySolverData(*data_);
  PoseHierarchy work(*p_.plain->RestPose());
  const Matrix4x4 end = work.GlobalRef(leg.TargetEndBone());
  leg.SolveLimbTo(input, work, nullptr, kDt, end.GetPosition(), end.rotation());
  EXPECT_NEAR(leg.FloorLift(), 0.05f, 1e-4f);
  EXPECT_EQ(State(4).FloorLift(), 0.0f);  // arms are not in floor mode
}

TEST_F(LegPassBTest, KneeBendsOf5And20And40DegreesWeighTheReachPoint0AndHalfAnd1) {
  LimbSolveStateB& leg = State(1);
  const auto source = leg.SourceSlot()->BoneIndices();
  const int32_t knee = source[static_cast<std::size_t>(leg.SourceSlot()->Kind2Position()) + 1];
  const struct {
    float degrees;
    float weight;
  } cases[] = {{5.0f, 0.0f}, {20.0f, 0.5f}, {40.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    PoseHierarchy input(*p_.tables->RestPose());
    TurnWorld(input, knee, Quaternion::AngleAxis(c.degrees, Vector3::right));
    EXPECT_NEAR(leg.SourceKneeBend(input), c.degrees, 0.01f);
    EXPECT_NEAR(LimbSolveStateB::KneeWeight(leg.SourceKneeBend(input)), c.weight, 1e-4f);
  }
}

TEST_F(LegPassBTest, AHoldStartsWithoutAJumpAndEndsOnSupportLossOrDrift) {
  LimbSolveStateB& leg = State(1);
  leg.Reset();
  // Following: the output takes the input (no offset yet).
  Vector3 input(0.1f, 0.05f, 0.2f);
  for (int i = 0; i < 3; ++i) leg.HoldContact(input, false, false, kDt);
  EXPECT_TRUE(Near(leg.SmoothedPosition(), input));
  EXPECT_FALSE(leg.Holding());

  // The foot moves on, support starts: held where the output was, and the output does not jump.
  const Vector3 before = leg.SmoothedPosition();
  input += Vector3(0.001f, 0, 0);
  leg.HoldContact(input, true, false, kDt);
  EXPECT_TRUE(leg.Holding());
  EXPECT_LT((leg.SmoothedPosition() - before).magnitude(), 0.0015f);
  const Vector3 held = leg.HeldPosition();

  // The input drifts up to 4.5 cm from the held point: the hold stays, the output settles on it.
  for (int i = 0; i < 45; ++i) {
    input += Vector3(0.001f, 0, 0);
    leg.HoldContact(input, true, false, kDt);
    ASSERT_TRUE(leg.Holding()) << i;
  }
  EXPECT_TRUE(Near(leg.HeldPosition(), held));
  EXPECT_LT((leg.SmoothedPosition() - held).magnitude(), 0.002f);
  // Beyond 5 cm the hold ends, and that frame's support is ignored; the next frame holds again.
  for (int i = 0; i < 10 && leg.Holding(); ++i) {
    input += Vector3(0.001f, 0, 0);
    leg.HoldContact(input, true, false, kDt);
  }
  EXPECT_FALSE(leg.Holding());
  EXPECT_GT((held - input).magnitude(), 0.05f);
  EXPECT_FALSE(leg.WasInContact());
  leg.HoldContact(input, true, false, kDt);
  EXPECT_TRUE(leg.Holding());
  // Support ends: released.
  leg.HoldContact(input, false, false, kDt);
  EXPECT_FALSE(leg.Holding());
}

TEST_F(LegPassBTest, DuringAHoldALowerTipPullsTheHeldHeightIntoTheFloorBand) {
  LimbSolveStateB& leg = State(1);
  leg.Reset();
  const Vector3 input(0, 0.1f, 0);
  leg.HoldContact(input, false, false, kDt);
  leg.HoldContact(input, true, false, kDt);
  ASSERT_TRUE(leg.Holding());
  leg.HoldContact(input + Vector3(0, -0.02f, 0), true, false, kDt);
  EXPECT_FLOAT_EQ(leg.FloorLevel(), 0.08f);
  EXPECT_NEAR(leg.HeldPosition().y, 0.081f, 1e-6f);  // within the default band of 0.001
}

TEST_F(LegPassBTest, ThePairFlagsHoldTheFirstFootWhileItsSourceDriftsUnder5Centimetres) {
  // Pair flags (1, 0): the first leg's ankle reports contact, the second's not.
  LimbSolveStateB& leg = State(1);
  const int32_t tip = leg.GetTipBone();
  RigWorldPoseSnapshot input = Capture();
  input.SetPoseFlags(RigWorldPoseSnapshot::Flags{true, false});
  const Matrix4x4 root = input.LocalRef(0);
  Vector3 held;
  float drift = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    // The source slides along x: 4 cm over the first 40 frames, then on to 8 cm.
    drift = frame < 40 ? 0.001f * static_cast<float>(frame) : 0.04f + 0.002f * static_cast<float>(frame - 40);
    input.SetLocalMatrix(0, Matrix4x4::TRS(root.GetPosition() + Vector3(drift, 0, 0), root.rotation(), Vector3::one));
    input.UpdateGlobalsFrom(0);
    solver_->Update(true, true, true, true, &input, kDt, nullptr);
    EXPECT_FALSE(State(2).Holding()) << frame;
    if (frame == 0) held = leg.HeldPosition();
    if (frame < 40) {
      ASSERT_TRUE(leg.Holding()) << frame;
      EXPECT_EQ(solver_->LimbFlags().x, 1.0f);
      // The solved tip stays over the held point while the source slides away.
      const Vector3 solved = solver_->WorkingPose().GlobalRef(tip).GetPosition();
      EXPECT_LT(std::fabs(solved.x - held.x), 0.003f) << frame;
    }
  }
  EXPECT_FALSE(leg.Holding() && (leg.HeldPosition() - held).magnitude() < 1e-6f);  // released since
  EXPECT_EQ(solver_->LimbFlags().y, 0.0f);
}

}  // namespace
}  // namespace appweave
