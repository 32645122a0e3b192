/*
 * Pins down the scalar math helpers with exact numbers: constants, rounding, tolerant comparison,
 * angles, interpolation, damping, powers of two and gamma. Tables drive the rounding and
 * comparison tests, and the rest call the helpers directly. Many of the cases sit on an edge, such
 * as a tie, a wrap point, an empty range or a zero time step. SmoothDamp is the one helper here
 * that carries state between calls, through the velocity the caller passes in.
 */
#include "platform/engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <vector>

namespace engine {
namespace {

TEST(MathfTest, ConstantsAreTheEngineFloats) {
  EXPECT_EQ(Mathf::Rad2Deg, 57.29578f);
  EXPECT_EQ(Mathf::Deg2Rad, 0.017453292f);
  EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);
  EXPECT_GT(Mathf::Epsilon, 0.0f);
  EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);  // the smallest denormal: nothing between it and 0
}

TEST(MathfTest, RoundingSendsHalvesToEven) {
  struct Case {
    float input;
    int expected;
  };
  // Exact ties go to the even neighbour, so 0.5 gives 0 and 2.5 gives 2, while 2.5001 is no tie
  // and gives 3. Rounding halves away from zero would fail on 0.5, 2.5, -0.5 and -2.5.
  const std::vector<Case> cases = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},   {-0.5f, 0},
                                   {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {-7.6f, -8}};
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.input), c.expected) << c.input;
    EXPECT_EQ(Mathf::Round(c.input), static_cast<float>(c.expected)) << c.input;
  }
  EXPECT_EQ(Mathf::FloorToInt(-2.5f), -3);
  EXPECT_EQ(Mathf::CeilToInt(-2.5f), -2);

  // At and beyond int's range, and for NaN, the conversion is defined: int's minimum.
  constexpr int kIndefinite = std::numeric_limits<int>::min();
  EXPECT_EQ(Mathf::RoundToInt(2147483520.0f), 2147483520);  // largest float below 2^31
  // -2^31 fits in an int, but it equals the out-of-range result, so a caller can't tell the two
  // apart from the return value alone.
  EXPECT_EQ(Mathf::FloorToInt(-2147483648.0f), kIndefinite);
  for (const float f : {2147483648.0f, 1e20f, -1e20f, Mathf::Infinity, Mathf::NegativeInfinity,
                        std::numeric_limits<float>::quiet_NaN()}) {
    EXPECT_EQ(Mathf::RoundToInt(f), kIndefinite) << f;
    EXPECT_EQ(Mathf::FloorToInt(f), kIndefinite) << f;
    EXPECT_EQ(Mathf::CeilToInt(f), kIndefinite) << f;
  }
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);  // the mode the rounding relies on
}

TEST(MathfTest, ApproximatelyIsRelativeWithADenormalFloor) {
  struct Case {
    float a;
    float b;
    bool expected;
  };
  const std::vector<Case> cases = {
      {1.0f, 1.0f + 1e-7f, true},
      {1.0f, 1.00001f, false},
      {1e6f, 1e6f + 0.5f, true},     // 1e-6 relative of 1e6 is 1
      {1e6f, 1e6f + 2.0f, false},
      {0.0f, 1.401298e-45f, true},   // one denormal step
      {0.0f, 9.8e-45f, true},        // 7 steps
      {0.0f, 1.121e-44f, false},     // 8 steps is not below 8 * Epsilon
      {0.0f, 1.2e-44f, false},       // 9 steps: above 8 * Epsilon
      {0.0f, 1e-10f, false},
      {-3.0f, -3.0000001f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
    // Swapping the arguments must not change the answer, so the tolerance can't depend on just one
    // of them.
    EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.expected);
  }
}

TEST(MathfTest, AngleHelpersWrapAtThreeSixty) {
  // The difference is the shorter signed turn, and exactly half a turn comes out as +180: 540 - 0
  // wraps to 180, not -180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
  // The result isn't wrapped back below 360: 350 plus half of the 20 degree turn is 360, not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
  // The value runs up to 3 and back down with period 6, so 4 gives 6 - 4 = 2 and 7 starts the next
  // period at 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::PingPong(7, 3), 1);
}

TEST(MathfTest, InterpolationAndClamping) {
  EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
  EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
  EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  // An empty range has no fraction to report and gives 0 instead of dividing by zero.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
  // A reversed range works too: (5 - 4) / (2 - 4) = -0.5, which clamps to 0.
  EXPECT_EQ(Mathf::InverseLerp(4, 2, 5), 0.0f);
  // The curve is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625, scaled by 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  EXPECT_EQ(Mathf::MoveTowards(0, -10, 30), -10);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
  EXPECT_EQ(Mathf::Max({3.0f, 9.0f, -1.0f}), 9.0f);
  EXPECT_EQ(Mathf::Min({3.0f, 9.0f, -1.0f}), -1.0f);
  EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
}

TEST(MathfTest, SmoothDampReachesTargetWithoutOvershoot) {
  float value = 0.0f;
  float velocity = 0.0f;
  // 240 frames of 1/60 s make 4 seconds, 16 times the smoothing time. The velocity must be handed
  // back unchanged each frame, since it holds the motion so far.
  for (int frame = 0; frame < 240; ++frame) {
    value = Mathf::SmoothDamp(value, 1.0f, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
    ASSERT_LE(value, 1.0f);
  }
  EXPECT_NEAR(value, 1.0f, 1e-3f);
  // The speed cap limits how far one step can go (units per second times seconds).
  float capped = 0.0f;
  float v2 = 0.0f;
  // A cap of 5 units per second over 0.1 s allows at most 0.5 units, however far the target is.
  capped = Mathf::SmoothDamp(capped, 100.0f, v2, 0.1f, 5.0f, 0.1f);
  EXPECT_LE(capped, 0.5f + 1e-4f);
  // A zero time step at the target must not leave NaN in the velocity for later frames.
  float atTarget = 2.0f;
  float v3 = 0.0f;
  EXPECT_EQ(Mathf::SmoothDamp(atTarget, 2.0f, v3, 0.15f, Mathf::Infinity, 0.0f), 2.0f);
  EXPECT_EQ(v3, 0.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothDamp(atTarget, 3.0f, v3, 0.15f, Mathf::Infinity, 0.0f), 2.0f);
}

TEST(MathfTest, PowersOfTwo) {
  EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
  EXPECT_FALSE(Mathf::IsPowerOfTwo(96));
  EXPECT_EQ(Mathf::NextPowerOfTwo(65), 128);
  EXPECT_EQ(Mathf::NextPowerOfTwo(64), 64);
  // 90 is 26 from 64 and 38 from 128; 100 is 36 from 64 and 28 from 128.
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(90), 64);
  EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
}

TEST(MathfTest, GammaConversionsRoundTrip) {
  // The sRGB curve is a straight line below about 0.04 and a power above it, so the samples cover
  // both pieces.
  for (float v : {0.0f, 0.002f, 0.04f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-5f) << v;
  }
  EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.21404f, 1e-4f);
}

}  // namespace
}  // namespace engine
