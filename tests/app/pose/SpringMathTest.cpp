/*
 * Checks the half-life springs with worked numbers, from one-step approaches up to runs of several
 * hundred frames. The damping calls take value and velocity by reference and rewrite both, so a
 * test carries the same pair from step to step. Blending has two phases: a delta call stores the
 * jump between two motions in an offset, then each damping call shrinks that offset and adds it to
 * the destination.
 */
#include "app/pose/SpringMath.h"

#include <gtest/gtest.h>

#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Used as the step for every multi-frame loop here, so 300 iterations stand for 5 seconds and 600
// for 10.
constexpr float kDt = 1.0f / 60.0f;  // seconds

TEST(SpringMathTest, ApproachStepsHalveTheDistanceOverOneHalfLife) {
  EXPECT_EQ(SpringMath::ApproachFloat(2.0f, 10.0f, 0.5f, 0.0f, 1e-5f), 2.0f);
  // The step equals the half-life (0.5 and 0.5), so half of the distance from 0 to 1 remains. The
  // tolerance leaves room for the approximate decay checked at the end of this test.
  EXPECT_NEAR(SpringMath::ApproachFloat(0.0f, 1.0f, 0.5f, 0.5f, 0.0f), 0.5f, 0.001f);
  // The float step is not clamped (a negative dt overshoots behind x); the vector step is.
  EXPECT_LT(SpringMath::ApproachFloat(0.0f, 1.0f, 0.5f, -0.1f, 0.0f), 0.0f);
  test_support::ExpectNear(SpringMath::ApproachVector({0, 0, 0}, {1, 1, 1}, 0.5f, -0.1f, 0.0f),
                           {0, 0, 0}, 0);
  // An exact exponential gives 0.5 here, which lies outside the 0.0001 tolerance around 0.4995.
  // The check therefore pins the approximation itself, and swapping in std::exp would fail it.
  EXPECT_NEAR(SpringMath::Decay(SpringMath::Ln2), 0.4995f, 0.0001f);
}

TEST(SpringMathTest, DampFloatSettlesAtTheGoalAndLeavesARestingValueAlone) {
  float x = 3.0f, v = 0.0f;
  // Starting on the goal with no velocity must be an exact fixed point, hence EXPECT_EQ: any
  // rounding drift would make resting values creep.
  SpringMath::DampFloat(x, v, 3.0f, 0.2f, kDt);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(v, 0.0f);
  x = 0.0f;
  SpringMath::DampFloat(x, v, 1.0f, 0.2f, 0.0f);
  EXPECT_EQ(x, 0.0f);
  // A zero half-life is all but instantaneous.
  SpringMath::DampFloat(x, v, 1.0f, 0.0f, kDt);
  EXPECT_NEAR(x, 1.0f, 1e-5f);
  // Over many frames the value converges without overshooting much (critically damped).
  x = 0.0f;
  // The near-instant step above worked on the same velocity, so it is cleared along with x to
  // start the long run from rest.
  v = 0.0f;
  float peak = 0.0f;
  // 300 frames are 5 seconds, or 25 half-lives of 0.2. The peak is tracked because the final value
  // alone would hide an overshoot that had already died away.
  for (int i = 0; i < 300; ++i) {
    SpringMath::DampFloat(x, v, 1.0f, 0.2f, kDt);
    peak = std::max(peak, x);
  }
  EXPECT_NEAR(x, 1.0f, 1e-4f);
  EXPECT_LT(peak, 1.001f);
}

TEST(SpringMathTest, OffsetBlendingCarriesTheJumpAndDecaysIt) {
  Vector3 offset, offsetVelocity;
  const Vector3 source{1, 2, 3}, sourceVelocity{0.5f, 0, 0}, destination{4, 0, -1},
      destinationVelocity{0, 1, 0};
  // From an empty offset this stores source minus destination: (1-4, 2-0, 3+1) = (-3, 2, 4), with
  // velocity (0.5, -1, 0).
  SpringMath::AddDelta(offset, offsetVelocity, source, sourceVelocity, destination,
                       destinationVelocity);
  Vector3 out, outVelocity;
  // With a zero step nothing has decayed, so destination plus offset gives back the source exactly
  // where the switch happens, in both position and velocity.
  SpringMath::DampVectorAndAdd(out, outVelocity, offset, offsetVelocity, destination,
                               destinationVelocity, 0.2f, 0.0f);
  test_support::ExpectNear(out, source, 1e-6f);
  test_support::ExpectNear(outVelocity, sourceVelocity, 1e-6f);
  // The destination is passed unchanged each frame despite its velocity of 1 along y, so the
  // output must end at the position given and not run ahead of it.
  for (int i = 0; i < 600; ++i) {
    SpringMath::DampVectorAndAdd(out, outVelocity, offset, offsetVelocity, destination,
                                 destinationVelocity, 0.2f, kDt);
  }
  test_support::ExpectNear(out, destination, 1e-4f);
}

TEST(SpringMathTest, RotationSpringTakesTheShortWayEvenFromANegatedRotation) {
  const Quaternion goal = Quaternion::Euler(0, 40, 0);
  const Quaternion start = Quaternion::Euler(0, 10, 0);
  // q and -q describe the same rotation. Without a sign correction, the negated start would make
  // the spring travel about 330 degrees instead of 30.
  for (const Quaternion from : {start, Quaternion(-start.x, -start.y, -start.z, -start.w)}) {
    Quaternion q = from;
    Vector3 w;
    SpringMath::DampRotation(q, w, goal, 0.1f, kDt);
    // One step moves part of the 30 degrees toward the goal, never the long way round.
    const float left = Quaternion::Angle(q, goal);
    EXPECT_LT(left, 30.0f);
    EXPECT_GT(left, 0.0f);
    for (int i = 0; i < 300; ++i) SpringMath::DampRotation(q, w, goal, 0.1f, kDt);
    EXPECT_LT(Quaternion::Angle(q, goal), 0.05f);
  }
  // The offset rotation is stored with w >= 0.
  Quaternion offset = Quaternion::identity;
  Vector3 offsetVelocity;
  // Turning from -170 to 170 degrees about y is either 340 degrees one way or 20 the other. The
  // 340-degree form has w = cos(170°), about -0.98; negating all four components gives the
  // 20-degree form.
  SpringMath::AddRotationDelta(offset, offsetVelocity, Quaternion::Euler(0, 170, 0), {},
                               Quaternion::Euler(0, -170, 0), {});
  EXPECT_GE(offset.w, 0.0f);
  EXPECT_NEAR(Quaternion::Angle(offset, Quaternion::identity), 20.0f, 0.01f);
}

TEST(SpringMathTest, RotationVectorsAndConversions) {
  test_support::ExpectNear(SpringMath::ToRotationVector(Quaternion::identity), {0, 0, 0}, 1e-7f);
  // A rotation vector this short has no dependable axis, so the conversion must give the identity.
  EXPECT_TRUE(SpringMath::FromRotationVector({5e-9f, 0, 0}) == Quaternion::identity);
  const Vector3 v{0, 0.5f, 0};
  test_support::ExpectNear(SpringMath::ToRotationVector(SpringMath::FromRotationVector(v)), v,
                           1e-5f);
  const Quaternion abs = SpringMath::AbsComponents({-0.1f, 0.2f, -0.3f, -0.9f});
  EXPECT_EQ(abs.x, 0.1f);
  EXPECT_EQ(abs.w, 0.9f);
  EXPECT_NEAR(SpringMath::StiffnessToFrequency(SpringMath::FrequencyToStiffness(3.0f)), 3.0f,
              1e-5f);
  EXPECT_NEAR(SpringMath::HalfLifeToDamping(1.0f, 0.0f), 4.0f * SpringMath::Ln2, 1e-6f);
}

}  // namespace
}  // namespace appweave
