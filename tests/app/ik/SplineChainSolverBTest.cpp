/*
 * Checks a cubic curve segment and the spline solver that bends a five-bone trunk chain. The
 * segment is tested alone for its end points, unit tangents and interpolated frames. The solver
 * tests go through Build, ApplySettings and Solve, in that order, and read the result from the
 * pose that Solve changes and from the two curves the solver keeps. Expected poses come from the
 * iterative solver on the same chain, or from a second spline solve without offsets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/foundation/Errors.h"
#include "app/ik/BezierSegment.h"
#include "app/ik/SplineChainSolverB.h"
#include "app/pose/IterativeChainSolver.h"
#include "platform/engine/render/Gizmos.h"
#include "tests/app/ik/Gen2HelperTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::HumanoidProfileB;
using test_support::Near;
using test_support::SameRotation;
using test_support::TurnBone;

constexpr float kTolerance = 1e-4f;  // metres

// The inner control point lies a third of the scale along the unit tangent: 1.5 / 3 = 0.5 gives
// (0, 0.5, 0). Parameters outside 0 to 1 clamp to the ends. The tangent comes back at unit length:
// the derivative at 0 is 3 * (0, 0.5, 0) = (0, 1.5, 0), reported as (0, 1, 0).
TEST(BezierSegment, EndsTangentsAndFrames) {
  const BezierSegment curve({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.5f);
  EXPECT_EQ(curve.Points()[1], Vector3(0.0f, 0.5f, 0.0f));
  Vector3 tangent;
  EXPECT_EQ(curve.Evaluate(-1.0f, tangent), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(Near(tangent, {0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(curve.Evaluate(2.0f, tangent), Vector3(1.0f, 1.0f, 0.0f));
  EXPECT_TRUE(Near(tangent, {1.0f, 0.0f, 0.0f}));

  // k = 0: the straight segment, zero tangents at the ends.
  const BezierSegment straight({0.0f, 0.0f, 0.0f}, Vector3::up, {0.0f, 2.0f, 0.0f}, Vector3::up, 0.0f);
  // With the inner points on the ends the derivative here has no direction, so the tangent must be
  // exactly zero and not the result of a division by zero length.
  straight.Evaluate(0.0f, tangent);
  EXPECT_EQ(tangent, Vector3::zero);
  straight.Evaluate(0.3f, tangent);
  EXPECT_TRUE(Near(tangent, {0.0f, 1.0f, 0.0f}));

  // End frames whose y axes run along the end tangents come back at t = 0 and 1, unit scale.
  const Matrix4x4 a = Matrix4x4::TRS({0.0f, 0.0f, 0.0f}, Quaternion::identity, Vector3::one);
  // Turning -90 degrees about z takes y from (0, 1, 0) to (1, 0, 0), the curve's end tangent, so
  // this frame already fits the curve at t = 1.
  const Matrix4x4 b = Matrix4x4::TRS({1.0f, 1.0f, 0.0f}, Quaternion::Euler(0.0f, 0.0f, -90.0f), Vector3::one);
  // Both frame builders must keep the same contract at the ends and in the middle, so one loop
  // runs them through the same checks.
  for (const auto frame : {&BezierSegment::FrameAt, &BezierSegment::FrameAtSlerp}) {
    EXPECT_TRUE(SameRotation(frame(curve, 0.0f, a, b).rotation(), Quaternion::identity));
    EXPECT_TRUE(SameRotation(frame(curve, 1.0f, a, b).rotation(), b.rotation()));
    const Matrix4x4 mid = frame(curve, 0.5f, a, b);
    EXPECT_TRUE(Near(mid.lossyScale(), Vector3::one));
    curve.Evaluate(0.5f, tangent);
    EXPECT_TRUE(Near(Vector3(mid.m01, mid.m11, mid.m21), tangent)) << "y follows the curve";
  }
  // A side vector along the tangent falls back to the frame's x axis.
  const BezierSegment forwardCurve({0.0f, 0.0f, 0.0f}, Vector3::forward, {0.0f, 0.0f, 1.0f}, Vector3::forward, 1.0f);
  const Matrix4x4 f = BezierSegment::FrameAt(forwardCurve, 0.5f, a, a);
  EXPECT_TRUE(Near(Vector3(f.m01, f.m11, f.m21), {0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(Near(Vector3(f.m02, f.m12, f.m22), {1.0f, 0.0f, 0.0f}));
}

// gtest creates a new fixture for each test, so a test may change profile_ without affecting the
// next. A change made in a test body comes after solver_ was built, which is why tests that alter
// the profile build a solver of their own.
class SplineChain : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(solver_.Build(*profile_));
    solver_.ApplySettings(SolverDataC2Scalar{});
  }
  std::unique_ptr<test_support::TestRigProfileB> profile_ = HumanoidProfileB();
  SplineChainSolverB solver_;
};

TEST_F(SplineChain, BuildMeasuresTheTrunk) {
  EXPECT_TRUE(solver_.CanSolve());
  EXPECT_EQ(solver_.RootBone(), 1);
  EXPECT_EQ(solver_.EndBone(), 5);
  // Four links of 0.1 make 0.4, so each bone adds 0.1 / 0.4 = 0.25 to the arc parameter.
  EXPECT_NEAR(solver_.RestLength(), 0.4f, 1e-5f);
  const std::vector<float> expected{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  ASSERT_EQ(solver_.ArcParameters().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(solver_.ArcParameters()[i], expected[i], 1e-6f);
  EXPECT_FLOAT_EQ(solver_.Settings().TangentScale, 0.3f);
}

TEST_F(SplineChain, AOneBoneChainIsBuiltButNeverSolved) {
  // Leaves a single bone in the trunk slot. Build still succeeds, but there is no end bone, which
  // CanSolve reports.
  profile_->SetSlot(3, {1}, -1, -1);
  SplineChainSolverB solver;
  ASSERT_TRUE(solver.Build(*profile_));
  EXPECT_TRUE(solver.Built());
  EXPECT_FALSE(solver.CanSolve());
  EXPECT_EQ(solver.EndBone(), -1);
  solver.ApplySettings(SolverDataC2Scalar{});
  PoseHierarchy pose = profile_->RestCopy();
  // Solve on such a chain does nothing and does not throw: the bone's local matrix must match the
  // rest exactly (tolerance 0), and no curve is stored.
  solver.Solve(pose, {0.3f, 1.2f, 0.0f}, Quaternion::identity, Vector3::zero, Vector3::zero);
  EXPECT_TRUE(Near(pose.LocalRef(1), profile_->RestPose()->LocalRef(1), 0.0f));
  EXPECT_FALSE(solver.Curve1().has_value());
}

TEST_F(SplineChain, ZeroOffsetsLeaveTheEndsWhereTheIterativeSolvePutThem) {
  PoseHierarchy pose = profile_->RestCopy();
  TurnBone(pose, 2, Quaternion::Euler(10.0f, 0.0f, 5.0f));
  const Vector3 target{0.05f, 1.38f, 0.06f};
  const Quaternion rotation = Quaternion::Euler(15.0f, 10.0f, 0.0f);

  // The iterative solve alone, on the same chain. It turns the matrices and leaves their
  // translations, so its positions follow the turned bones down the chain from the first one.
  std::vector<Matrix4x4> expected;
  // Copies the globals before solver_.Solve changes the pose, so both solvers start from the same
  // bent chain.
  for (const int32_t bone : solver_.Chain()) expected.push_back(pose.GlobalRef(bone));
  ChainSolveList list;
  IterativeChainSolver::Solve(list, expected, ChainTarget(target, rotation), SolverSettings{});
  // Each position is the previous one plus the rest offset turned by the previous bone's solved
  // rotation, so an error high in the chain would carry down to the end.
  std::vector<Vector3> positions{expected[0].GetPosition()};
  for (size_t i = 1; i < expected.size(); ++i) {
    positions.push_back(positions.back() +
                        expected[i - 1].rotation() * profile_->RestPose()->LocalRef(solver_.Chain()[i]).GetPosition());
  }
  // Has to be measured before the solve below overwrites bone 5.
  const float before = (pose.GlobalRef(5).GetPosition() - target).magnitude();

  solver_.Solve(pose, target, rotation, Vector3::zero, Vector3::zero);
  // Only the first and last bones are compared with the iterative result; the bones between are
  // not held to it.
  for (const size_t i : {size_t{0}, expected.size() - 1}) {
    const Matrix4x4& m = pose.GlobalRef(solver_.Chain()[i]);
    EXPECT_TRUE(Near(m.GetPosition(), positions[i], kTolerance)) << i;
    EXPECT_TRUE(SameRotation(m.rotation(), expected[i].rotation(), 1e-6f)) << i;
  }
  EXPECT_TRUE(SameRotation(pose.GlobalRef(5).rotation(), rotation, 1e-6f)) << "the end takes the target rotation";
  // The end need not reach the target, only close more than half of the starting distance.
  EXPECT_LT((pose.GlobalRef(5).GetPosition() - target).magnitude(), 0.5f * before);
  ASSERT_TRUE(solver_.Curve1().has_value() && solver_.Curve2().has_value());
  EXPECT_TRUE(Near(solver_.Curve1()->Points()[0], solver_.Curve2()->Points()[0], kTolerance));
}

TEST_F(SplineChain, AStartOffsetMovesTheFirstBoneInItsOwnFrameAndKeepsTheEnd) {
  PoseHierarchy reference = profile_->RestCopy();
  PoseHierarchy pose = profile_->RestCopy();
  const Vector3 target{0.0f, 1.4f, 0.05f};
  // A separate solver gives the solve without offsets, so the only difference between the two
  // poses is the offset and the tilt.
  SplineChainSolverB plain;
  plain.Build(*profile_);
  plain.ApplySettings(SolverDataC2Scalar{});
  plain.Solve(reference, target, Quaternion::identity, Vector3::zero, Vector3::zero);

  const Vector3 offset{0.04f, 0.0f, -0.03f};
  const Vector3 tilt{0.0f, 0.0f, 12.0f};
  solver_.Solve(pose, target, Quaternion::identity, offset, tilt);
  // With unit scales the first bone ends at F * inverse(R0) * T0 (F its solved global, R0 its rest).
  const Matrix4x4 f = reference.GlobalRef(1);
  const Matrix4x4& r0 = profile_->RestPose()->GlobalRef(1);
  const Matrix4x4 t0 = Matrix4x4::TRS(r0.GetPosition() + r0.rotation() * offset,
                                      r0.rotation() * Quaternion::Euler(tilt), Vector3::one);
  // inverse(R0) * T0 cancels the rest pose and leaves the bare offset and tilt, so this equals F *
  // TRS(offset, tilt). The bone therefore moves along its own solved axes, here by sqrt(0.04^2 +
  // 0.03^2) = 0.05 metres.
  const Matrix4x4 expectedFirst = f * r0.inverse() * t0;
  EXPECT_TRUE(Near(pose.GlobalRef(1).GetPosition(), expectedFirst.GetPosition(), kTolerance));
  EXPECT_TRUE(SameRotation(pose.GlobalRef(1).rotation(), expectedFirst.rotation(), 1e-5f));
  EXPECT_TRUE(Near(pose.GlobalRef(5).GetPosition(), reference.GlobalRef(5).GetPosition(), kTolerance));
  EXPECT_TRUE(SameRotation(pose.GlobalRef(5).rotation(), reference.GlobalRef(5).rotation(), 1e-5f));
  // The bones between move less the farther along the chain they are.
  const float moved2 = (pose.GlobalRef(2).GetPosition() - reference.GlobalRef(2).GetPosition()).magnitude();
  const float moved4 = (pose.GlobalRef(4).GetPosition() - reference.GlobalRef(4).GetPosition()).magnitude();
  // Bones 2 and 4 have arc parameters 0.25 and 0.75, so the shift at the start must have faded
  // more at bone 4.
  EXPECT_GT(moved2, moved4);
}

TEST_F(SplineChain, ACollapsedChainStaysFinite) {
  // Every trunk bone on one point: no arc length, no rest length.
  PoseHierarchy collapsed = profile_->RestCopy();
  // An identity local matrix puts each bone exactly on its parent, so bones 2 to 5 all land on
  // bone 1.
  for (const int32_t bone : {2, 3, 4, 5}) {
    collapsed.SetLocalMatrix(bone, Matrix4x4::identity);
  }
  // The globals are refreshed after the last local write, before this pose serves as both the rest
  // pose and the starting pose.
  collapsed.UpdateGlobalsFrom(0);
  profile_->SetRestPose(std::make_shared<PoseHierarchy>(collapsed));
  SplineChainSolverB solver;
  ASSERT_TRUE(solver.Build(*profile_));
  // Dividing by a total length of zero would give NaN; the parameters must be exactly 0 instead.
  for (const float t : solver.ArcParameters()) EXPECT_EQ(t, 0.0f);
  solver.ApplySettings(SolverDataC2Scalar{});
  PoseHierarchy pose = collapsed;
  solver.Solve(pose, {0.0f, 1.1f, 0.0f}, Quaternion::identity, {0.01f, 0.0f, 0.0f}, Vector3::zero);
  // Bone 8 is outside the trunk, so this also covers a bone the chain does not contain.
  for (const int32_t bone : {1, 3, 5, 8}) {
    for (int e = 0; e < 16; ++e) EXPECT_TRUE(std::isfinite(pose.GlobalRef(bone)[e])) << bone;
  }
}

TEST_F(SplineChain, SolveNeedsSettingsAndDrawsBothCurves) {
  // This solver is built but gets no settings, and Solve must refuse to run rather than use
  // defaults.
  SplineChainSolverB fresh;
  fresh.Build(*profile_);
  PoseHierarchy pose = profile_->RestCopy();
  EXPECT_THROW(fresh.Solve(pose, {0.0f, 1.4f, 0.0f}, Quaternion::identity, Vector3::zero, Vector3::zero),
               InvalidOperationError);

  // The gizmo list and colour are shared by the whole process, so the test clears the list before
  // and after, and sets a colour it can recognise later.
  engine::Gizmos::Clear();
  engine::Gizmos::SetColor({0.1f, 0.2f, 0.3f, 1.0f});
  solver_.DrawDebug();
  EXPECT_TRUE(engine::Gizmos::Commands().empty()) << "nothing before a solve";
  solver_.Solve(pose, {0.0f, 1.38f, 0.05f}, Quaternion::identity, Vector3::zero, Vector3::zero);
  solver_.DrawDebug();
  const auto& commands = engine::Gizmos::Commands();
  // Each curve takes 19 lines: commands 0 to 18 run from the first to the last control point of
  // curve 1, and 19 to 37 belong to curve 2.
  ASSERT_EQ(commands.size(), 38u);
  EXPECT_EQ(commands.front().color, SplineChainSolverB::kCurve1Color);
  EXPECT_EQ(commands.back().color, SplineChainSolverB::kCurve2Color);
  EXPECT_TRUE(Near(commands.front().a, solver_.Curve1()->Points()[0]));
  EXPECT_TRUE(Near(commands[18].b, solver_.Curve1()->Points()[3]));
  EXPECT_EQ(engine::Gizmos::color(), engine::Color(0.1f, 0.2f, 0.3f, 1.0f)) << "the colour is restored";
  engine::Gizmos::Clear();
}

}  // namespace
}  // namespace appweave
