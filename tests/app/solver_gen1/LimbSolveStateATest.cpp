#include "app/pose/LimbSolveStateA.h"

#include <gtest/gtest.h>

#include "app/pose/LimbKinematics.h"
#include "app/pose/SolverDataLimbParts.h"

namespace appweave {
namespace {

using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;

// A leg state with the default leg tuning, its plant state started at p as SolveLeg's first frame
// does.
LimbSolveStateA PlantingLeg(Vector3 p) {
  LimbSolveStateA state(1);
  state.ApplyOptions(*SolverDataCPair::DefaultParams(0));
  state.Reset();
  state.PlantOutput = state.PlantAnchor = state.PreviousEndPoint = p;
  return state;
}

TEST(LimbSolveStateALegPlantTest, AStillGroundedFootPlantsOnTheFirstFrame) {
  LimbSolveStateA state = PlantingLeg({0.1f, 0.0f, 0.2f});
  state.UpdateFootPlant({0.1f, 0.0f, 0.2f}, kDt, true);
  EXPECT_TRUE(state.Planted);
  EXPECT_TRUE(state.PlantCandidate);
  // Not grounded: never plants.
  LimbSolveStateA lifted = PlantingLeg({0.1f, 0.0f, 0.2f});
  lifted.UpdateFootPlant({0.1f, 0.0f, 0.2f}, kDt, false);
  EXPECT_FALSE(lifted.Planted);
}

TEST(LimbSolveStateALegPlantTest, SlowDriftStaysPlantedUntilTheReleaseDistanceAndNeverJumps) {
  const float speed = 0.2f;  // units per second: between the unplanted (0.15) and planted (0.3) limits
  Vector3 p(0.0f, 0.0f, 0.0f);
  LimbSolveStateA state = PlantingLeg(p);
  state.UpdateFootPlant(p, kDt, true);
  ASSERT_TRUE(state.Planted);
  Vector3 lastOutput = state.PlantOutput;
  bool released = false;
  for (int frame = 1; frame < 120; ++frame) {
    p.z += speed * kDt;
    state.UpdateFootPlant(p, kDt, true);
    // No jump: the output moves at most about as fast as the foot.
    EXPECT_LT((state.PlantOutput - lastOutput).magnitude(), 3.0f * speed * kDt) << frame;
    lastOutput = state.PlantOutput;
    const float drift = (state.PlantAnchor - p).magnitude();
    if (!released && state.Planted) {
      EXPECT_LE(drift, 0.05f + speed * kDt) << frame;
      continue;
    }
    if (!released) {
      released = true;
      EXPECT_GT(drift, 0.05f);
      EXPECT_FALSE(state.PlantCandidate);
      continue;
    }
    // Released and still moving at 0.2: an unplanted foot is not still, so it does not plant again.
    EXPECT_FALSE(state.Planted) << frame;
  }
  EXPECT_TRUE(released);
}

TEST(LimbSolveStateALegPlantTest, FromToDeltaKeepsTheLengthAndFailsOutOfReach) {
  Vector3 direction;
  Vector3 point;
  engine::Quaternion rotation;
  ASSERT_TRUE(LimbKinematics::FromToDelta({0, 1, 0}, {0, -1, 0}, {0, 0, 0}, direction, point, rotation));
  EXPECT_EQ(direction, Vector3(0, -1, 0));
  ASSERT_TRUE(LimbKinematics::FromToDelta({0, 1, 0}, {0, 1, 0}, {0, 0, 0}, direction, point, rotation));
  EXPECT_EQ(direction, Vector3(0, 1, 0));
  EXPECT_FALSE(LimbKinematics::FromToDelta({0, 1, 0}, {0, -1, 0}, {2, 0, 0}, direction, point, rotation));
  EXPECT_EQ(point, Vector3::zero);
  EXPECT_FALSE(LimbKinematics::FromToDelta({0, 1, 0}, Vector3::zero, {0, 0, 0}, direction, point, rotation));
}

TEST(LimbSolveStateAChainTest, BendAxisFallsBackAndSmoothsTowardTheMeasuredBend) {
  LimbSolveStateA state(1);
  state.RestDirection = {0.0f, -1.0f, 0.0f};
  // A leg falls back to the forward axis (its rest direction is vertical).
  EXPECT_EQ(state.DefaultBendAxis(), Vector3(0.0f, 0.0f, 1.0f));
  BendAxisState axis;
  const Vector3 a(0, 1, 0), k(0, 0.5f, 0.1f), e(0, 0, 0);
  // First use: the measured bend is clear (0.1 of a limb of about 1): taken at once.
  const Vector3 first = state.SmoothBendAxis(a, k, e, axis, kDt, {1, 0, 0});
  EXPECT_TRUE(axis.HasAxis);
  EXPECT_TRUE(axis.Confident);
  EXPECT_EQ(first, Vector3(1, 0, 0));
  // A straight limb afterwards relaxes slowly toward the stable axis.
  const Vector3 next = state.SmoothBendAxis(a, {0, 0.5f, 0}, e, axis, kDt, Vector3::zero);
  EXPECT_NEAR(next.x, 1.0f, 1e-5f);
  EXPECT_FALSE(axis.Confident);
}

}  // namespace
}  // namespace appweave
