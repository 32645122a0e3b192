/*
 * Checks the soft two-bone solver, which moves a limb's end toward a target by weight while
 * holding back from full extension, and the easing functions and pass weights of EaseMath. The
 * solver tests use one limb of 0.3 + 0.25 m and go from the cases that must change nothing,
 * through near and far targets, to a fully folded limb.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/ik/EaseMath.h"
#include "app/ik/SoftTwoBoneIk.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
using test_support::Near;

constexpr float kUpper = 0.3f;  // metres
constexpr float kLower = 0.25f;
const Vector3 kRoot{0.0f, 1.4f, 0.0f};

// Compares the bytes, which is stricter than a float comparison: even 0 and -0 count as different.
bool BitEqual(Vector3 a, Vector3 b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }

// The reach of the limb bent by 15 degrees.
float SoftReach() {
  // The angle is the bend away from straight, hence the plus sign: no bend would give 0.55, and 15
  // degrees gives about 0.5453.
  return std::sqrt(kUpper * kUpper + kLower * kLower + 2.0f * kUpper * kLower * SoftTwoBoneIk::kReachCosine);
}

TEST(SoftTwoBoneIk, NoWeightOrNoLengthReturnsTheCurrentPointExactly) {
  const Vector3 current{0.2f, 1.1f, 0.15f};
  const Vector3 target{0.9f, 1.4f, 0.0f};
  // A negative weight must not push away from the target, and NaN has to count as no weight
  // instead of spreading into the point.
  for (const float weight : {0.0f, -1.0f, std::nanf("")}) {
    EXPECT_TRUE(BitEqual(SoftTwoBoneIk::Solve(kRoot, current, target, weight, kUpper, kLower), current)) << weight;
  }
  EXPECT_TRUE(BitEqual(SoftTwoBoneIk::Solve(kRoot, current, target, 1.0f, 0.0f, kLower), current));
}

TEST(SoftTwoBoneIk, ACloserTargetIsReachedWithoutSoftening) {
  // The limb goes from a reach of 0.45 to one of 0.3 and turns by 90 degrees, so both bend and
  // direction change.
  const Vector3 current = kRoot + Vector3(0.45f, 0.0f, 0.0f);
  const Vector3 target = kRoot + Vector3(0.0f, -0.3f, 0.0f);
  const Vector3 out = SoftTwoBoneIk::Solve(kRoot, current, target, 1.0f, kUpper, kLower);
  EXPECT_TRUE(Near(out, target, 1e-5f));
  // Half the weight: half the bend and half the turn.
  const Vector3 half = SoftTwoBoneIk::Solve(kRoot, current, target, 0.5f, kUpper, kLower);
  EXPECT_LT((half - kRoot).magnitude(), 0.45f);
  EXPECT_GT((half - kRoot).magnitude(), 0.3f);
}

TEST(SoftTwoBoneIk, AFarTargetApproachesButNeverPassesTheFifteenDegreeReach) {
  const Vector3 current = kRoot + Vector3(0.3f, -0.2f, 0.0f);
  float previous = 0.0f;
  for (const float distance : {0.4f, 0.5f, 0.55f, 1.0f, 5.0f, 1000.0f}) {
    const Vector3 out = SoftTwoBoneIk::Solve(kRoot, current, kRoot + Vector3(distance, 0.0f, 0.0f), 1.0f, kUpper, kLower);
    const float reached = (out - kRoot).magnitude();
    EXPECT_LE(reached, SoftReach() + 1e-6f) << distance;
    // A farther target may never shorten the reach, or the hand would draw back as the target
    // moves away.
    EXPECT_GE(reached, previous);
    previous = reached;
  }
  EXPECT_NEAR(previous, SoftReach(), 1e-4f);
  // Already beyond that reach: the extension stays where it is.
  const Vector3 stretched = kRoot + Vector3(0.55f, 0.0f, 0.0f);
  const Vector3 out = SoftTwoBoneIk::Solve(kRoot, stretched, kRoot + Vector3(2.0f, 0.0f, 0.0f), 1.0f, kUpper, kLower);
  // The start, 0.55, is the fully straight limb and already beyond the soft limit of 0.5453; it
  // must not be pulled back in.
  EXPECT_NEAR((out - kRoot).magnitude(), 0.55f, 1e-5f);
}

TEST(SoftTwoBoneIk, AFoldedLimbStaysFinite) {
  // The end lies on the root, so the current direction has no length, and two equal bones can fold
  // to a reach of exactly zero.
  const Vector3 out = SoftTwoBoneIk::Solve(kRoot, kRoot, kRoot + Vector3(0.1f, 0.0f, 0.0f), 1.0f, 0.3f, 0.3f);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
}

TEST(EaseMath, ShapingFunctions) {
  EXPECT_EQ(EaseMath::SmootherStep(-0.5f), 0.0f);
  EXPECT_EQ(EaseMath::SmootherStep(0.0f), 0.0f);
  EXPECT_EQ(EaseMath::SmootherStep(1.0f), 1.0f);
  EXPECT_EQ(EaseMath::SmootherStep(3.0f), 1.0f);
  EXPECT_FLOAT_EQ(EaseMath::SmootherStep(0.5f), 0.5f);
  // In the middle of the blend the result is a quarter of the width, 0.2 / 4. Beyond the width, on
  // either side, it is exactly 0 or the input.
  EXPECT_FLOAT_EQ(EaseMath::SoftClampZero(0.0f, 0.2f), 0.05f);
  EXPECT_EQ(EaseMath::SoftClampZero(-0.3f, 0.2f), 0.0f);
  EXPECT_EQ(EaseMath::SoftClampZero(0.3f, 0.2f), 0.3f);
  EXPECT_FLOAT_EQ(EaseMath::SoftRamp(0.4f, 0.4f), 0.2f);
  // The ramp is curved below the width: half the input gives a quarter of the result, 0.05 against
  // 0.2.
  EXPECT_FLOAT_EQ(EaseMath::SoftRamp(0.2f, 0.4f), 0.05f);
  EXPECT_EQ(EaseMath::SoftRamp(-1.0f, 0.4f), 0.0f);
  EXPECT_FLOAT_EQ(EaseMath::SlopeFloorTerm(0.0f), 0.5f);
  EXPECT_EQ(EaseMath::SlopeFloorTerm(0.5f), 0.0f);
  EXPECT_EQ(EaseMath::SlopeFloorTerm(2.0f), 0.0f);
  EXPECT_NEAR(EaseMath::LawOfCosinesLength(3.0f, 4.0f, 1.5707964f), 5.0f, 1e-5f);
  EXPECT_NEAR(EaseMath::LawOfCosinesAngle(3.0f, 4.0f, 5.0f), 1.5707964f, 1e-5f);
  // A side of length zero forms no triangle, so the angle is 0 rather than a division by zero.
  EXPECT_EQ(EaseMath::LawOfCosinesAngle(0.0f, 4.0f, 5.0f), 0.0f);
}

TEST(EaseMath, PassWeightsAndBlendedPoint) {
  PlacementPassResult torso;
  PlacementPassResult head;
  torso.Release = 0.5f;
  torso.DistanceWeight = 1.0f;
  torso.Point = {1.0f, 0.0f, 0.0f};
  head.Release = 1.0f;
  head.DistanceWeight = 0.5f;
  head.Point = {0.0f, 2.0f, 0.0f};
  const auto w = EaseMath::BlendWeights(0.25f, torso, head);
  // The blend 0.25 goes to the first weight and its rest, 0.75, to the second, which gives 0.875
  // and 0.625.
  EXPECT_FLOAT_EQ(w.x, 1.0f - 0.5f * 0.25f);
  EXPECT_FLOAT_EQ(w.y, 1.0f - 0.5f * 0.75f);
  // From the origin this is 0.5 * (1, 0, 0) + 0.25 * (0, 2, 0).
  EXPECT_TRUE(Near(EaseMath::LerpPoint(Vector3::zero, {0.5f, 0.25f}, torso, head), {0.5f, 0.5f, 0.0f}));
}

}  // namespace
}  // namespace appweave
