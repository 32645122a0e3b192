// The relaxation's own rules on small planar chains: the smooth limit on the end's step and the
// bend constraint's side test. Expected positions come from stepping the sweep rules one by one,
// apart from this code; the comments give the steps that decide them.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/pose/IterativeChainSolver.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Vector3;
using test_support::ExpectNear;
using test_support::Trs;

constexpr float kRelaxTolerance = 1e-5f;  // model units

ChainSolveList ChainAt(std::initializer_list<Vector3> positions) {
  ChainSolveList work;
  for (const Vector3& p : positions) work.AddJoint(Trs(p));
  return work;
}

// Side of joint k's bend: its bend normal against cross(to next, to previous); positive while the
// joint bends the way it did when the normals were assigned.
float BendSide(const ChainSolveList& work, size_t k) {
  const Vector3 toNext = (work.Joints[k + 1].Position - work.Joints[k].Position).normalized();
  const Vector3 toPrevious = (work.Joints[k - 1].Position - work.Joints[k].Position).normalized();
  return Vector3::Dot(work.Joints[k].BendNormal, Vector3::Cross(toNext, toPrevious));
}

TEST(IterativeChainRelaxTest, AJointJustAheadOfTheEndLimitsItsStepSmoothly) {
  // Root, a joint behind the end, a joint `lead` ahead of the end along the move, and the end at
  // (0.5, 0, 0) moving toward (1.5, 0, 0): m = 1. One sweep, no pre-shift. With s = lead / 0.02 and
  // w = (3 - 2s) s^2 the step is 1 + (0.75 lead - 1) w:
  //   lead 0.005: s = 0.25, w = 2.5 / 16 = 0.15625, step = 1 + (0.00375 - 1) 0.15625 = 0.8443359;
  //   lead 0.01: s = 0.5, w = 0.5, step = 1 + (0.0075 - 1) 0.5 = 0.50375 (end to x = 1.00375);
  //   lead 0.02: w = 1, step = 0.75 x 0.02 = 0.015 (end to x = 0.515);
  //   lead -0.01 (behind): w = 0, the full step 1 (end to x = 1.5).
  // The joints are then dragged after the end, put back from the root and the end re-attached.
  struct Case {
    float lead;
    Vector3 joint1;
    Vector3 joint2;
    Vector3 end;
  };
  const Case cases[] = {
      {0.005f, {0.3477501f, 0.0637953f, 0}, {0.6072541f, 0.0773112f, 0}, {0.9056588f, 0.0460121f, 0}},
      {0.01f, {0.3258403f, 0.1372155f, 0}, {0.5903454f, 0.1489217f, 0}, {0.8727475f, 0.0471913f, 0}},
      {0.02f, {0.2500497f, 0.2499503f, 0}, {0.5199270f, 0.3006085f, 0}, {0.5149997f, -0.0000170f, 0}},
      {-0.01f, {0.3505751f, 0.0457937f, 0}, {0.5954687f, 0.0570692f, 0}, {0.8950397f, 0.0381685f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lead);
    ChainSolveList work = ChainAt({{0, 0, 0}, {0.25f, 0.25f, 0}, {0.5f + c.lead, 0.3f, 0}, {0.5f, 0, 0}});
    IterativeChainSolver::RelaxOptions options;
    options.Iterations = 1;
    options.AveragePasses = false;
    options.PreShiftWeight = 0.0f;
    EXPECT_EQ(IterativeChainSolver::Relax(work, {1.5f, 0, 0}, options), 1);
    ExpectNear(work.Joints[0].Position, {0, 0, 0}, kRelaxTolerance);
    ExpectNear(work.Joints[1].Position, c.joint1, kRelaxTolerance);
    ExpectNear(work.Joints[2].Position, c.joint2, kRelaxTolerance);
    ExpectNear(work.Joints[3].Position, c.end, kRelaxTolerance);
  }
}

TEST(IterativeChainRelaxTest, BendConstraintsKeepEachJointBendingItsOwnWay) {
  IterativeChainSolver::RelaxOptions options;  // the defaults of SolverSettings
  options.UseBendConstraints = true;

  // A zigzag already on its target, every joint bent 90 degrees (well above the 5-degree limit) on
  // its own side: the sweeps run (bend constraints on) and find nothing to correct.
  const std::initializer_list<Vector3> zigzag = {{0, 0, 0}, {0.3f, 0.3f, 0}, {0.6f, 0, 0}, {0.9f, 0.3f, 0}, {1.2f, 0, 0}};
  ChainSolveList still = ChainAt(zigzag);
  IterativeChainSolver::Relax(still, {1.2f, 0, 0}, options);
  size_t i = 0;
  for (const Vector3& p : zigzag) ExpectNear(still.Joints[i++].Position, p, kRelaxTolerance);

  // A hook: up 0.3, up 0.3, then back down-right to (0.3, 0.3); target up-left at (-0.6, 0.6).
  // The normals: joint 1 bends about +z, joint 2 (the hook) about -z. The first backward sweep
  // swings joint 2 across the line of joint 1's bones (f.b = -0.98 < 0: ConstrainNext straightens
  // it), the second forward sweep carries joint 1 across joint 2's plane (f.b = -0.68:
  // ConstrainPrevious straightens it). Three sweeps end 0.00035 from the target, both joints still
  // bent their own way.
  ChainSolveList hook = ChainAt({{0, 0, 0}, {0, 0.3f, 0}, {0, 0.6f, 0}, {0.3f, 0.3f, 0}});
  EXPECT_EQ(IterativeChainSolver::Relax(hook, {-0.6f, 0.6f, 0}, options), 3);
  ExpectNear(hook.Joints[1].BendNormal, Vector3::forward, kRelaxTolerance);
  ExpectNear(hook.Joints[2].BendNormal, -Vector3::forward, kRelaxTolerance);
  ExpectNear(hook.Joints[0].Position, {0, 0, 0}, kRelaxTolerance);
  ExpectNear(hook.Joints[1].Position, {0.0543654f, 0.2950329f, 0}, kRelaxTolerance);
  ExpectNear(hook.Joints[2].Position, {-0.2276259f, 0.3974093f, 0}, kRelaxTolerance);
  ExpectNear(hook.Joints[3].Position, {-0.6003050f, 0.6001660f, 0}, kRelaxTolerance);
  EXPECT_NEAR(BendSide(hook, 1), 0.986249f, kRelaxTolerance);
  EXPECT_NEAR(BendSide(hook, 2), 0.149452f, kRelaxTolerance);
}

}  // namespace
}  // namespace appweave
