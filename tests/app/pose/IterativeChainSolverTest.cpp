#include "app/pose/IterativeChainSolver.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/foundation/Errors.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using test_support::BitIdentical;
using test_support::ExpectNear;
using test_support::MakePose;
using test_support::Trs;

constexpr float kPositionTolerance = 1e-5f;  // model units

// A straight or bent chain along the given local offsets, each joint a child of the previous one.
PoseHierarchy Chain(const std::vector<Vector3>& offsets, Quaternion bend = Quaternion::identity) {
  std::vector<int> parents;
  std::vector<Matrix4x4> locals;
  for (size_t i = 0; i < offsets.size(); ++i) {
    parents.push_back(static_cast<int>(i) - 1);
    locals.push_back(Trs(offsets[i], i == 0 ? Quaternion::identity : bend));
  }
  return MakePose(parents, locals);
}

std::vector<Matrix4x4> Globals(const PoseHierarchy& pose) {
  const auto globals = pose.GlobalMatrices();
  return {globals.begin(), globals.end()};
}

// What the callers do with solved globals: turn them into local rotations (translations kept) and
// recompute the pose, so joint positions follow from the rotations alone.
void ApplyRotations(PoseHierarchy& pose, const std::vector<Matrix4x4>& solved) {
  for (int i = 0; i < pose.BoneCount(); ++i) {
    const int parent = pose.ParentIndices()[static_cast<size_t>(i)];
    const Quaternion parentRotation =
        parent < 0 ? Quaternion::identity : solved[static_cast<size_t>(parent)].rotation();
    const Matrix4x4& local = pose.GetLocalMatrix(i);
    pose.SetLocalMatrix(i, Matrix4x4::TRS(local.GetPosition(),
                                          Quaternion::Inverse(parentRotation) *
                                              solved[static_cast<size_t>(i)].rotation(),
                                          Vector3::one));
  }
  pose.UpdateGlobalsFrom(0);
}

float Distance(const PoseHierarchy& pose, int a, int b) {
  return (pose.GetGlobalMatrix(a).GetPosition() - pose.GetGlobalMatrix(b).GetPosition())
      .magnitude();
}

TEST(IterativeChainSolverTest, ThreeJointsReachAReachableTargetWithBoneLengthsKept) {
  struct Case {
    const char* name;
    Vector3 target;
    std::optional<Vector3> bendAxis;
  };
  const Case cases[] = {
      {"no bend axis", {0.3f, 0.1f, 0.4f}, std::nullopt},
      {"bend axis x", {0.2f, 0.0f, 0.5f}, Vector3::right},
      {"near the root", {0.05f, 0.7f, 0.1f}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PoseHierarchy pose =
        Chain({{0, 1, 0}, {0, -0.7f, 0}, {0, -0.6f, 0}}, Quaternion::Euler(10, 0, 0));
    std::vector<Matrix4x4> matrices = Globals(pose);
    ChainSolveList work;
    const ChainTarget target(c.target, Quaternion::Euler(0, 40, 0));
    ASSERT_TRUE(
        IterativeChainSolver::Solve(work, matrices, c.bendAxis, target, nullptr, SolverSettings{}));
    ApplyRotations(pose, matrices);

    // The end reaches the target projected onto the bend plane through the root.
    // The axis is given for the pose before the call, so it turns with the chain's swing.
    Vector3 expected = c.target;
    if (c.bendAxis) {
      const Vector3 root = pose.GetGlobalMatrix(0).GetPosition();
      const Vector3 end =
          Chain({{0, 1, 0}, {0, -0.7f, 0}, {0, -0.6f, 0}}, Quaternion::Euler(10, 0, 0))
              .GetGlobalMatrix(2)
              .GetPosition();
      const Quaternion swing =
          Quaternion::FromToRotation((end - root).normalized(), (c.target - root).normalized());
      const Vector3 n = (swing * *c.bendAxis).normalized();
      expected = c.target - n * Vector3::Dot(c.target - root, n);
    }
    ExpectNear(pose.GetGlobalMatrix(2).GetPosition(), expected, kPositionTolerance);
    ExpectNear(work.Joints[2].Position, expected, kPositionTolerance);
    EXPECT_NEAR(Distance(pose, 0, 1), 0.7f, kPositionTolerance);
    EXPECT_NEAR(Distance(pose, 1, 2), 0.6f, kPositionTolerance);
    EXPECT_LT(Quaternion::Angle(matrices[2].rotation(), target.Rotation), 0.01f);
  }
}

TEST(IterativeChainSolverTest, ASolvedChainReturnsFalseAndLeavesMatricesBitIdentical) {
  const PoseHierarchy pose =
      Chain({{0, 1, 0}, {0, -0.7f, 0}, {0.1f, -0.6f, 0}}, Quaternion::Euler(0, 0, 15));
  std::vector<Matrix4x4> matrices = Globals(pose);
  const std::vector<Matrix4x4> before = matrices;
  ChainSolveList work;
  const ChainTarget onTarget(matrices[2].GetPosition(), matrices[2].rotation());
  EXPECT_FALSE(IterativeChainSolver::Solve(work, matrices, onTarget, SolverSettings{}));
  for (size_t i = 0; i < matrices.size(); ++i)
    EXPECT_TRUE(BitIdentical(matrices[i], before[i])) << i;

  // Only the end's rotation differs: true, and the other joints keep their rotations.
  const ChainTarget turned(matrices[2].GetPosition(), Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(IterativeChainSolver::Solve(work, matrices, turned, SolverSettings{}));
  EXPECT_LT(Quaternion::Angle(matrices[0].rotation(), before[0].rotation()), 0.01f);
  EXPECT_LT(Quaternion::Angle(matrices[1].rotation(), before[1].rotation()), 0.01f);
  EXPECT_LT(Quaternion::Angle(matrices[2].rotation(), turned.Rotation), 0.01f);
}

TEST(IterativeChainSolverTest, OutOfReachTheChainComesOutStraightTowardTheTarget) {
  for (int joints : {3, 5}) {
    SCOPED_TRACE(joints);
    std::vector<Vector3> offsets{{0, 1, 0}};
    for (int i = 1; i < joints; ++i) offsets.push_back({0.05f, -0.4f, 0.0f});
    PoseHierarchy pose = Chain(offsets, Quaternion::Euler(0, 0, 12));
    std::vector<Matrix4x4> matrices = Globals(pose);
    ChainSolveList work;
    const Vector3 target{3, -2, 1};
    IterativeChainSolver::Solve(work, matrices, ChainTarget(target, Quaternion::identity),
                                SolverSettings{});
    ApplyRotations(pose, matrices);
    const Vector3 root = pose.GetGlobalMatrix(0).GetPosition();
    const Vector3 dir = (target - root).normalized();
    float along = 0;
    for (int i = 1; i < joints; ++i) {
      along += work.Joints[static_cast<size_t>(i)].Length;
      // Three joints straighten in closed form; longer chains by relaxation, to within its budget.
      ExpectNear(pose.GetGlobalMatrix(i).GetPosition(), root + dir * along,
                 joints == 3 ? 1e-5f : 5e-3f);
    }
  }
}

TEST(IterativeChainSolverTest, FiveJointRelaxationKeepsLengthsAndRootWithinNineSweeps) {
  const PoseHierarchy pose =
      Chain({{0, 1, 0}, {0, -0.3f, 0}, {0, -0.3f, 0}, {0, -0.3f, 0}, {0, -0.3f, 0}},
            Quaternion::Euler(0, 0, 20));
  std::vector<Matrix4x4> matrices = Globals(pose);
  ChainSolveList work;
  for (const Matrix4x4& m : matrices) work.AddJoint(m);
  const std::vector<ChainJoint> before = work.Joints;
  const Vector3 target{0.4f, 0.4f, 0.3f};
  ASSERT_LT((target - before[0].Position).magnitude(), work.TotalLength);

  IterativeChainSolver::RelaxOptions options;  // the defaults of SolverSettings
  const int sweeps = IterativeChainSolver::Relax(work, target, options);
  EXPECT_GE(sweeps, 1);
  EXPECT_LE(sweeps, 9);
  ExpectNear(work.Joints[0].Position, before[0].Position, kPositionTolerance);
  for (size_t i = 1; i < work.Joints.size(); ++i) {
    EXPECT_NEAR((work.Joints[i].Position - work.Joints[i - 1].Position).magnitude(),
                before[i].Length, kPositionTolerance)
        << i;
  }
  EXPECT_LT((work.Joints.back().Position - target).magnitude(), 0.01f);

  // The budget: Iterations 0, 1 or 2 run exactly one sweep toward a far target.
  for (int iterations : {0, 1, 2}) {
    ChainSolveList once;
    for (const Matrix4x4& m : matrices) once.AddJoint(m);
    options.Iterations = iterations;
    EXPECT_EQ(IterativeChainSolver::Relax(once, {0.9f, 0.2f, 0.1f}, options), 1) << iterations;
  }
  // Within tolerance nothing moves unless bend constraints are on.
  ChainSolveList there;
  for (const Matrix4x4& m : matrices) there.AddJoint(m);
  options.Iterations = 10;
  EXPECT_EQ(IterativeChainSolver::Relax(there, there.Joints.back().Position, options), 0);
}

// An arm with a roll bone in the upper arm and one in the forearm: nearly straight joints at the
// rolls. The relaxation must not stop while the end, re-attached at its bone length, is still
// short of the target (it used to stop after a sweep with the last bone stretched onto the target
// and then end centimetres short).
TEST(IterativeChainSolverTest, ArmWithRollBonesReachesTargetsWellInsideItsReach) {
  constexpr float kReachTolerance = 0.005f;  // model units (metres on an arm)
  const PoseHierarchy pose =
      Chain({{0, 1.4f, 0}, {0, -0.14f, 0}, {0, -0.14f, 0}, {0, -0.13f, 0}, {0, -0.13f, 0}},
            Quaternion::Euler(0, 0, 1));
  const std::vector<Matrix4x4> matrices = Globals(pose);
  const Vector3 root = matrices[0].GetPosition();
  // Targets at 30-90 % of the reach in six directions around the hanging arm.
  std::vector<Vector3> targets;
  const Vector3 directions[] = {{1, -1, 0}, {-1, -1, 0.5f}, {0.3f, -1, 1}, {1, 0.2f, 0.5f},
                                {-0.5f, -0.2f, -1}, {0, -1, 0.1f}};
  for (const Vector3& direction : directions) {
    for (const float fraction : {0.3f, 0.5f, 0.7f, 0.9f}) {
      targets.push_back(root + direction.normalized() * (0.54f * fraction));
    }
  }
  for (const Vector3& target : targets) {
    ChainSolveList work;
    for (const Matrix4x4& m : matrices) work.AddJoint(m);
    const std::vector<ChainJoint> before = work.Joints;
    IterativeChainSolver::RelaxOptions options;
    options.Iterations = 10;
    IterativeChainSolver::Relax(work, target, options);
    EXPECT_LT((work.Joints.back().Position - target).magnitude(), kReachTolerance)
        << "target " << target.x << ", " << target.y << ", " << target.z;
    for (size_t i = 1; i < work.Joints.size(); ++i) {
      EXPECT_NEAR((work.Joints[i].Position - work.Joints[i - 1].Position).magnitude(),
                  before[i].Length, kPositionTolerance);
    }
  }
}

TEST(IterativeChainSolverTest, BendConstraintsKeepTheMinimumJointAngle) {
  const PoseHierarchy pose =
      Chain({{0, 1, 0}, {0, -0.3f, 0}, {0, -0.3f, 0}, {0, -0.3f, 0}, {0, -0.3f, 0}},
            Quaternion::Euler(0, 0, 25));
  std::vector<Matrix4x4> matrices = Globals(pose);
  ChainSolveList work;
  SolverSettings settings;
  settings.UseBendConstraints = true;
  settings.MinJointAngle = 30.0f;
  IterativeChainSolver::Solve(work, matrices,
                              ChainTarget({0.1f, 0.75f, 0.0f}, Quaternion::identity), settings);
  for (size_t k = 1; k + 1 < work.Joints.size(); ++k) {
    const Vector3 toPrevious = work.Joints[k - 1].Position - work.Joints[k].Position;
    const Vector3 toNext = work.Joints[k + 1].Position - work.Joints[k].Position;
    EXPECT_GE(Vector3::Angle(toPrevious, toNext), 30.0f - 0.05f) << k;
    EXPECT_FALSE(work.Joints[k].BendNormal == Vector3::zero);
  }
}

TEST(IterativeChainSolverTest, WithoutBendAxisTheMiddleJointBendsAwayFromUp) {
  // Root-to-target horizontal along +x: the middle joint goes toward cross(h, up) = (0, 0, 1).
  PoseHierarchy pose = Chain({{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0}});
  std::vector<Matrix4x4> matrices = Globals(pose);
  ChainSolveList work;
  IterativeChainSolver::Solve(work, matrices, ChainTarget({0.8f, 0, 0}, Quaternion::identity),
                              SolverSettings{});
  EXPECT_GT(work.Joints[1].Position.z, 0.2f);
  EXPECT_NEAR(work.Joints[1].Position.y, 0.0f, 1e-6f);
}

TEST(IterativeChainSolverTest, PoleTurnsTheMiddleJointOntoItsSide) {
  PoseHierarchy pose = Chain({{0, 0, 0}, {0.5f, 0, 0.1f}, {0.5f, 0, -0.1f}});
  std::vector<Matrix4x4> matrices = Globals(pose);
  ChainSolveList work;
  const ChainSlot pole = ChainSlot::FromDirection({0, 5, 0});
  IterativeChainSolver::Solve(work, matrices, std::nullopt,
                              ChainTarget({1.0f, 0, 0}, Quaternion::identity), &pole,
                              SolverSettings{});
  const Vector3 mid = work.Joints[1].Position;
  EXPECT_GT(mid.y, 0.0f);
  EXPECT_NEAR(mid.z, 0.0f, 1e-4f);
}

// Global matrices of a chain with joints at the given positions and no rotation.
std::vector<Matrix4x4> AtPositions(std::initializer_list<Vector3> positions) {
  std::vector<Matrix4x4> matrices;
  for (const Vector3& p : positions) matrices.push_back(Trs(p));
  return matrices;
}

TEST(IterativeChainSolverTest, ClosedFormKeepsBendingToTheSideOfTheMiddleJoint) {
  // Bones of 0.5 and 0.5, root at the origin, end at (0.8, 0, 0) on the line to the target
  // (0.6, 0, 0), so no swing. Law of cosines: c = (0.6^2 + 0.5^2 - 0.5^2) / (2 0.5 0.6) = 0.6,
  // sin = 0.8, so the middle joint goes to 0.5 (0.6 h + 0.8 bend) = (0.3, +-0.4, 0), on the side
  // of the root-to-target line where it was: the sign of the bend axis does not choose it.
  struct Case {
    const char* name;
    float middleY;  // the middle joint starts at (0.4, middleY, 0)
    Vector3 bendAxis;
    float expectedY;
  };
  const Case cases[] = {
      {"above, axis +z", 0.3f, Vector3::forward, 0.4f},
      {"below, axis +z", -0.3f, Vector3::forward, -0.4f},
      {"above, axis -z", 0.3f, -Vector3::forward, 0.4f},
      {"below, axis -z", -0.3f, -Vector3::forward, -0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Matrix4x4> matrices = AtPositions({{0, 0, 0}, {0.4f, c.middleY, 0}, {0.8f, 0, 0}});
    ChainSolveList work;
    ASSERT_TRUE(IterativeChainSolver::Solve(work, matrices, c.bendAxis,
                                            ChainTarget({0.6f, 0, 0}, Quaternion::identity),
                                            nullptr, SolverSettings{}));
    ExpectNear(work.Joints[1].Position, {0.3f, c.expectedY, 0}, kPositionTolerance);
    ExpectNear(work.Joints[2].Position, {0.6f, 0, 0}, kPositionTolerance);
  }
}

TEST(IterativeChainSolverTest, PoleStepMovesJointsAtLeastAMillimetreOffAndSaysWhetherItMoved) {
  // The chain's end already sits on the target with the target's rotation: the pole step is the
  // only thing that can change it. A zero pole pulls the middle joint onto its neighbours' line
  // when that moves it 0.001 or more (|delta|^2 >= 0.001^2); a pole perpendicular to the line
  // turns the joint onto the pole side at its distance from the line.
  struct Case {
    const char* name;
    Vector3 middle;
    Vector3 pole;
    bool changed;
    Vector3 expected;
  };
  const Case cases[] = {
      {"zero pole, 0.0009 off the line", {0.5f, 0.0009f, 0}, Vector3::zero, false, {0.5f, 0.0009f, 0}},
      {"zero pole, 0.001 off the line", {0.5f, 0.001f, 0}, Vector3::zero, true, {0.5f, 0, 0}},
      {"zero pole, 0.0011 off the line", {0.5f, 0.0011f, 0}, Vector3::zero, true, {0.5f, 0, 0}},
      {"already on the pole side", {0.5f, 0.2f, 0}, {0, 3, 0}, false, {0.5f, 0.2f, 0}},
      {"across from the pole", {0.5f, -0.2f, 0}, {0, 3, 0}, true, {0.5f, 0.2f, 0}},
      {"a quarter turn from the pole", {0.5f, 0.2f, 0}, {0, 0, 1}, true, {0.5f, 0, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Matrix4x4> matrices = AtPositions({{0, 0, 0}, c.middle, {1, 0, 0}});
    const std::vector<Matrix4x4> before = matrices;
    ChainSolveList work;
    const ChainSlot pole = ChainSlot::FromDirection(c.pole);
    EXPECT_EQ(IterativeChainSolver::Solve(work, matrices, std::nullopt,
                                          ChainTarget({1, 0, 0}, Quaternion::identity), &pole,
                                          SolverSettings{}),
              c.changed);
    ExpectNear(work.Joints[1].Position, c.expected, kPositionTolerance);
    if (!c.changed) {
      for (size_t i = 0; i < matrices.size(); ++i)
        EXPECT_TRUE(BitIdentical(matrices[i], before[i])) << i;
    }
  }
}

TEST(IterativeChainSolverTest, TwistMatchesTheTargetAxisAndAxisThreeNeverTwists) {
  const PoseHierarchy pose = Chain({{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 0.5f}});
  const ChainTarget target({0, 0, 1}, Quaternion::Euler(0, 0, 60));  // on the chain's line, rolled
  SolverSettings settings;
  settings.MatchTargetTwist = true;
  settings.TwistAxis = 1;
  std::vector<Matrix4x4> matrices = Globals(pose);
  ChainSolveList work;
  EXPECT_TRUE(IterativeChainSolver::Solve(work, matrices, target, settings));
  EXPECT_LT(Vector3::Angle(matrices[0].rotation() * Vector3::up, target.Rotation * Vector3::up),
            0.05f);

  settings.TwistAxis = 3;
  matrices = Globals(pose);
  IterativeChainSolver::Solve(work, matrices, target, settings);
  EXPECT_LT(Vector3::Angle(matrices[0].rotation() * Vector3::up, Vector3::up), 0.01f);
}

TEST(IterativeChainSolverTest, AnEmptyChainFails) {
  ChainSolveList work;
  std::vector<Matrix4x4> none;
  EXPECT_THROW(IterativeChainSolver::Solve(work, none, ChainTarget(), SolverSettings{}),
               IndexError);
}

TEST(ChainSolveListTest, AddJointMeasuresLengthsAndProjectsOntoThePlane) {
  ChainSolveList work;
  work.AddJoint(Trs({0, 0, 0}));
  EXPECT_EQ(work.Joints[0].Length, 0.0f);
  EXPECT_EQ(work.TotalLength, 0.0f);
  engine::Plane zeroNormal;  // a zero normal leaves positions unchanged
  work.AddJoint(Trs({0, 2, 0}), zeroNormal);
  work.AddJoint(Trs({0, 2, 0}));
  EXPECT_EQ(work.Joints[1].Length, 2.0f);
  EXPECT_EQ(work.Joints[2].Length, 0.0f);
  EXPECT_EQ(work.Joints[2].Index, 2);
  engine::Plane yPlane;
  yPlane.normal = Vector3::up;
  yPlane.distance = -1.0f;
  work.AddJoint(Trs({1, 5, 0}), yPlane);
  ExpectNear(work.Joints[3].Position, {1, 1, 0}, 0);
  work.Clear();
  EXPECT_EQ(work.TotalLength, 0.0f);
  EXPECT_EQ(work.JointCount(), 0);

  const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 1, 1});
  const ChainTarget t = ChainTarget::FromMatrix(m);
  ExpectNear(t.Position, {1, 2, 3}, 0);
  EXPECT_TRUE(t.Rotation == Quaternion::Euler(10, 20, 30));
}

}  // namespace
}  // namespace appweave
