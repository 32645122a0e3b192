// The hand input's rotation normalisation and short-arc interpolation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/tracking/HandRotationMath.h"

namespace appweave {
namespace {

using engine::Quaternion;

const Quaternion kFallback{0.0f, 0.0f, 0.0f, 1.0f};

float Length(Quaternion q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

TEST(HandRotationMathTest, NormalizeOrKeepsUnitInputFallsBackOnUnusableAndScalesTheRest) {
  // A unit rotation comes back bit for bit.
  const Quaternion unit{0.0f, 0.6f, 0.0f, 0.8f};
  const Quaternion kept = hand_math::NormalizeOr(unit, kFallback);
  EXPECT_EQ(kept.y, unit.y);
  EXPECT_EQ(kept.w, unit.w);

  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Quaternion bad : {Quaternion{0, 0, 0, 0}, Quaternion{1e-5f, 0, 0, 0}, Quaternion{nan, 0, 0, 1},
                               Quaternion{0, inf, 0, 1}}) {
    const Quaternion r = hand_math::NormalizeOr(bad, Quaternion{1, 0, 0, 0});
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(r.w, 0.0f);
  }

  // Huge finite components would overflow a float squared length and give a zero rotation.
  for (const Quaternion scaled : {Quaternion{0, 3, 0, 4}, Quaternion{0, 3e30f, 0, 4e30f}, Quaternion{0, 3e-3f, 0, 4e-3f}}) {
    const Quaternion r = hand_math::NormalizeOr(scaled, kFallback);
    EXPECT_NEAR(r.y, 0.6f, 1e-6f);
    EXPECT_NEAR(r.w, 0.8f, 1e-6f);
  }
}

TEST(HandRotationMathTest, SlerpTakesTheShortArcAndStaysUnitLength) {
  const Quaternion a = hand_math::AngleAxisUp(10.0f);
  const Quaternion b = hand_math::AngleAxisUp(50.0f);
  const Quaternion mid = hand_math::Slerp(a, b, 0.5f);
  const Quaternion expected = hand_math::AngleAxisUp(30.0f);
  EXPECT_NEAR(mid.y, expected.y, 1e-5f);
  EXPECT_NEAR(mid.w, expected.w, 1e-5f);
  // The negated end is the same rotation: the short arc gives the same midpoint.
  const Quaternion flipped = hand_math::Slerp(a, Quaternion{-b.x, -b.y, -b.z, -b.w}, 0.5f);
  EXPECT_NEAR(flipped.y, expected.y, 1e-5f);
  EXPECT_NEAR(flipped.w, expected.w, 1e-5f);
  EXPECT_NEAR(Length(hand_math::Slerp(a, b, 2.0f)), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace appweave
