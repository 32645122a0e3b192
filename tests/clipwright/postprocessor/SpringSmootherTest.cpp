#include "clipwright/postprocessor/spring_smoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace clipwright {
namespace {

TEST(ClipwrightSpringSmoother, FirstStepCopiesInputWithZeroVelocity) {
  SpringSmoother s(0.03f, 0.05f);
  const std::vector<float> in = {1.0f, -2.0f, 3.5f};
  s.smooth(in);
  ASSERT_EQ(s.values().size(), 3u);
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(s.values()[i], in[i]);
    EXPECT_EQ(s.velocities()[i], 0.0f);
  }
}

TEST(ClipwrightSpringSmoother, StepInputConvergesWithoutOvershootAndResetRestarts) {
  SpringSmoother s(0.03f, 0.05f);
  s.smooth(std::vector<float>{0.0f, 10.0f});
  const std::vector<float> goal = {1.0f, 4.0f};
  float previous[2] = {0.0f, 10.0f};
  for (int step = 0; step < 30; ++step) {
    s.smooth(goal);
    // Monotonic approach from either side, never past the goal.
    EXPECT_GE(s.values()[0], previous[0] - 1e-6f);
    EXPECT_LE(s.values()[0], 1.0f + 1e-6f);
    EXPECT_LE(s.values()[1], previous[1] + 1e-6f);
    EXPECT_GE(s.values()[1], 4.0f - 1e-6f);
    previous[0] = s.values()[0];
    previous[1] = s.values()[1];
  }
  EXPECT_NEAR(s.values()[0], 1.0f, 1e-4f);
  EXPECT_NEAR(s.values()[1], 4.0f, 1e-4f);

  s.reset();
  s.smooth(std::vector<float>{-5.0f, 5.0f});
  EXPECT_EQ(s.values()[0], -5.0f);
  EXPECT_EQ(s.velocities()[1], 0.0f);
}

// Three steps towards a new goal against the spring re-derived in float64 (halflife 0.03 s,
// dt 0.05 s; tests/clipwright/reference_values.py). The exponential's rational approximation
// decides every value: a coefficient off by 0.02 moves them by about one percent.
TEST(ClipwrightSpringSmoother, StepsMatchTheReferenceSpring) {
  constexpr float kRelTol = 1e-5f;  // float32 arithmetic against the float64 reference
  SpringSmoother s(0.03f, 0.05f);
  s.smooth(std::vector<float>{0.0f, 2.0f});
  struct Step {
    float values[2];
    float velocities[2];  // per second
  };
  const Step expected[] = {
      {{0.622440077099878f, 0.13267976870036602f}, {12.171482124160685f, -36.514446372482055f}},
      {{0.9268722461016639f, -0.7806167383049917f}, {2.7769496592803984f, -8.330848977841196f}},
      {{0.9882290658664659f, -0.9646871975993976f}, {0.47517524970542296f, -1.4255257491162676f}},
  };
  for (const Step& e : expected) {
    s.smooth(std::vector<float>{1.0f, -1.0f});
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(s.values()[i], e.values[i], kRelTol * std::fabs(e.values[i])) << i;
      EXPECT_NEAR(s.velocities()[i], e.velocities[i], kRelTol * std::fabs(e.velocities[i])) << i;
    }
  }
}

}  // namespace
}  // namespace clipwright
