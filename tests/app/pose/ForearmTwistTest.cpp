// The arm's forearm twist alignment: the forearm turns about its own x axis toward the upper arm,
// a roll bone listed between forearm and hand follows it, the hand stays where it was.
#include <gtest/gtest.h>

#include <cmath>

#include "app/pose/LimbKinematics.h"
#include "tests/app/pose/PoseTestUtil.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::Trs;

constexpr float kTolM = 1e-5f;        // metres
constexpr float kTolDeg = 1e-2f;      // degrees
constexpr float kDegToRad = 0.017453292f;

// Upper arm 0 at the origin; forearm 1 one unit along x, twisted 90 degrees about x; roll bone 2
// on the forearm, half way along it and 0.1 off its axis (its local z); hand 3 at the forearm's
// end. The roll bone is listed between forearm and hand.
PoseHierarchy Arm() {
  return test_support::MakePose(
      {-1, 0, 1, 1},
      {Trs({0, 0, 0}), Trs({1, 0, 0}, Quaternion::AngleAxis(90, Vector3::right)), Trs({0.5f, 0, 0.1f}),
       Trs({1, 0, 0})});
}

TEST(ForearmTwistTest, TheForearmTurnsByTheWeightAndItsRollBoneFollows) {
  // weight -> remaining forearm twist about x, in degrees (the upper arm has none).
  const struct {
    float weight;
    float twist;
  } cases[] = {{0.0f, 90.0f}, {0.5f, 45.0f}, {1.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    PoseHierarchy pose = Arm();
    const engine::Matrix4x4 hand = pose.GlobalRef(3);
    LimbKinematics::AlignForearmTwist(pose, 0, 1, 3, c.weight);

    const Quaternion twist = Quaternion::AngleAxis(c.twist, Vector3::right);
    test_support::ExpectNear(pose.GlobalRef(1).GetPosition(), {1, 0, 0}, kTolM);
    EXPECT_NEAR(Quaternion::Angle(pose.GlobalRef(1).rotation(), twist), 0.0f, kTolDeg);
    // The roll bone: (1, 0, 0) + the twist applied to (0.5, 0, 0.1).
    const float a = c.twist * kDegToRad;
    test_support::ExpectNear(pose.GlobalRef(2).GetPosition(), {1.5f, -0.1f * std::sin(a), 0.1f * std::cos(a)}, kTolM);
    EXPECT_NEAR(Quaternion::Angle(pose.GlobalRef(2).rotation(), twist), 0.0f, kTolDeg);
    // The hand keeps its global matrix; its local now hangs from the turned forearm.
    test_support::ExpectMatrixNear(pose.GlobalRef(3), hand, kTolM);
    test_support::ExpectMatrixNear(pose.GlobalRef(1) * pose.LocalRef(3), hand, kTolM);
  }
}

}  // namespace
}  // namespace appweave
