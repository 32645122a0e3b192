// The limb chain solve's own cases: the full-confidence smoothing rate of the bend direction, and
// which chains get the bend hint (legs of three joints) on a straight source limb.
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
constexpr float kAngleTolDeg = 0.01f;
constexpr float kJointTolM = 1e-4f;  // the closed-form two-bone solve, in single precision
constexpr float kReachM = 1e-3f;     // the iterative chain solve's tolerance
constexpr float kBendSideM = 0.1f;  // the bent knee lies well over 10 cm off the line, on one side

class LimbChainSolveBTest : public test_support::Gen2SolverTest {
 protected:
  void SetUp() override {
    Bind();
    ASSERT_TRUE(Init());
  }
  // The target slot's joint after the limb's first bone (knee or elbow).
  static int32_t MiddleJoint(const LimbSolveStateB& limb) {
    const auto bones = limb.TargetSlot()->BoneIndices();
    return bones[static_cast<std::size_t>(limb.TargetSlot()->Kind2Position() + 1)];
  }
};

TEST_F(LimbChainSolveBTest, AFullyConfidentBendTurnsAtTheRate20PerSecond) {
  LimbSolveStateB& leg = State(1);
  LimbOptionsB bs;
  LimbChainContext context{Vector3::zero, {0, -0.5f, 0}, {0, -1, 0}, &bs, &leg};
  // Span 1: a candidate of 0.1 is above 4 % of it, so the confidence is 1.
  EXPECT_EQ(leg.SmoothBendDirection(context, kDt, Vector3::forward * 0.1f), Vector3::forward);
  const Vector3 result = leg.SmoothBendDirection(context, kDt, Vector3::right * 0.1f);
  // Rate 19.5 x 1 + 0.5 = 20/s: the direction turns 90 x (1 - exp(-20/60)) = 25.5122 degrees of
  // the 90 toward the new side in one frame (with 19.5 alone it would be 24.97).
  EXPECT_NEAR(Vector3::Angle(Vector3::forward, result), 25.5122f, kAngleTolDeg);
  EXPECT_NEAR(Vector3::Angle(Vector3::right, result), 90.0f - 25.5122f, kAngleTolDeg);
  EXPECT_TRUE(bs.Confident);
  EXPECT_EQ(bs.LastConfident, bs.Direction);  // the confident direction follows
}

TEST_F(LimbChainSolveBTest, ALegOfThreeJointsBendsTowardItsHintAndAnArmDoesNot) {
  // The rest pose is straight, so the bend direction is the default one: forward for the legs,
  // back for the left arm, forward for the right arm. The target is 10 cm up the limb from its
  // end. The closed-form solve alone puts the middle joint opposite that direction; the hint of a
  // three-joint leg turns it to the hint's side, the arms have none.
  //   leg: thigh 0.43, shin 0.44, reach 0.77: along = (0.77^2 + 0.43^2 - 0.44^2) / (2 x 0.77)
  //        = 0.379351, across = sqrt(0.43^2 - along^2) = 0.202467, on the hint's side (forward);
  //   arm: upper 0.28, fore 0.26, reach 0.44: along = (0.44^2 + 0.28^2 - 0.26^2) / (2 x 0.44)
  //        = 0.232273, across = sqrt(0.28^2 - along^2) = 0.156363, opposite its bend direction.
  const PoseHierarchy input(*p_.tables->RestPose());
  const struct {
    int32_t type;
    float along;
    float across;
    Vector3 side;
  } cases[] = {{1, 0.379351f, 0.202467f, Vector3::forward},
               {2, 0.379351f, 0.202467f, Vector3::forward},
               {4, 0.232273f, 0.156363f, Vector3::forward},
               {5, 0.232273f, 0.156363f, Vector3::back}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    LimbSolveStateB& limb = State(c.type);
    PoseHierarchy work(*p_.plain->RestPose());
    const Vector3 root = work.GlobalRef(limb.TargetRootBone()).GetPosition();
    const Matrix4x4 end = work.GlobalRef(limb.TargetEndBone());
    const Vector3 axis = (end.GetPosition() - root).normalized();
    const Vector3 target = end.GetPosition() - axis * 0.1f;
    limb.SolveLimbTo(input, work, nullptr, kDt, target, end.rotation());
    EXPECT_TRUE(Near(work.GlobalRef(MiddleJoint(limb)).GetPosition(), root + axis * c.along + c.side * c.across,
                     kJointTolM));
    EXPECT_TRUE(Near(work.GlobalRef(limb.TargetEndBone()).GetPosition(), target, kJointTolM));
  }
}

TEST_F(LimbChainSolveBTest, ALegOfFiveJointsGetsNoHintAndKeepsItsBendSide) {
  // The wide target's legs have a roll bone in the thigh and in the shin. Its working leg is bent
  // the wrong way (the shin turned 40 degrees forward: the knee behind the hip-ankle line); the
  // straight source leg's bend direction is forward. Without a hint the iterative solve keeps the
  // knee behind the line; a hint would pull it in front.
  BindTarget(test_support::BuildWideTargetRig());
  ASSERT_TRUE(Init());
  const PoseHierarchy input(*p_.tables->RestPose());
  for (const int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    LimbSolveStateB& limb = State(type);
    const auto bones = limb.TargetSlot()->BoneIndices();
    const auto first = static_cast<std::size_t>(limb.TargetSlot()->Kind2Position());
    ASSERT_EQ(static_cast<std::size_t>(limb.TargetSlot()->Kind3Position()) - first, 4u);
    const int32_t knee = bones[first + 2];
    PoseHierarchy work(*p_.plain->RestPose());
    TurnWorld(work, knee, Quaternion::AngleAxis(-40.0f, Vector3::right));
    const Matrix4x4 end = work.GlobalRef(limb.TargetEndBone());
    const Vector3 target = end.GetPosition() + Vector3(0, 0.05f, 0);
    limb.SolveLimbTo(input, work, nullptr, kDt, target, end.rotation());
    EXPECT_TRUE(Near(work.GlobalRef(limb.TargetEndBone()).GetPosition(), target, kReachM));
    // The knee's offset from the hip-ankle line, along the part of forward across that line.
    const Vector3 hip = work.GlobalRef(limb.TargetRootBone()).GetPosition();
    const Vector3 line = (target - hip).normalized();
    const Vector3 across = (Vector3::forward - line * Vector3::Dot(Vector3::forward, line)).normalized();
    EXPECT_LT(Vector3::Dot(work.GlobalRef(knee).GetPosition() - hip, across), -kBendSideM);
  }
}

}  // namespace
}  // namespace appweave
