#include "clipwright/postprocessor/spring_smoother.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace clipwright
