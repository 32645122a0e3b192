#include <gtest/gtest.h>

#include <cmath>

#include "app/pose/OneEuroSmoother.h"

namespace appweave {
namespace {

constexpr float kDt = 1.0f / 60.0f;  // seconds

TEST(OneEuroSmoother, AlphaAtRestWithTheRootStageCutoff) {
  EXPECT_NEAR(OneEuroSmoother::Alpha(2.0f, kDt), 0.1732f, 1e-4f);
  EXPECT_GT(OneEuroSmoother::Alpha(2.0f, 1000.0f), 0.9999f) << "a very large step follows the input";
}

TEST(OneEuroSmoother, FirstSampleAndFirstAfterResetPassUnchanged) {
  OneEuroSmoother f(2.0f, 0.35f, 1.0f);
  EXPECT_EQ(f.Filter(3.0f, 0.0f), 3.0f) << "no step before the first sample: the input itself";
  EXPECT_EQ(f.Filter(4.0f, -kDt), 4.0f);
  EXPECT_FALSE(f.Initialised());
  EXPECT_EQ(f.Filter(5.0f, kDt), 5.0f);
  EXPECT_TRUE(f.Initialised());
  const float smoothed = f.Filter(6.0f, kDt);
  EXPECT_GT(smoothed, 5.0f);
  EXPECT_LT(smoothed, 6.0f);
  EXPECT_EQ(f.Filter(100.0f, 0.0f), smoothed) << "a zero step returns the last value and changes nothing";

  f.Reset(-7.0f);
  EXPECT_EQ(f.LastValue(), -7.0f);
  EXPECT_EQ(f.Filter(9.0f, kDt), 9.0f) << "not a blend with the reset value";
}

TEST(OneEuroSmoother, ARestingSignalMovesAtTheMinCutoffRateAndConverges) {
  OneEuroSmoother f(2.0f, 0.35f, 1.0f);
  f.Filter(0.0f, kDt);
  // The jump raises the cutoff a little above the resting one: the output moves by a bit more than
  // the resting alpha (0.1732) of the gap.
  const float first = f.Filter(1.0f, kDt);
  EXPECT_GT(first, OneEuroSmoother::Alpha(2.0f, kDt));
  EXPECT_LT(first, 0.35f);
  float y = first;
  for (int i = 0; i < 600; ++i) y = f.Filter(1.0f, kDt);
  EXPECT_NEAR(y, 1.0f, 1e-4f);
  EXPECT_NEAR(f.FilteredDerivative(), 0.0f, 1e-2f);
}

TEST(OneEuroSmoother, FastMotionLagsLessThanSlow) {
  // beta raises the cutoff with speed: a fast ramp is followed more closely, relative to its step.
  OneEuroSmoother slow(2.0f, 0.35f, 1.0f);
  OneEuroSmoother fast(2.0f, 0.35f, 1.0f);
  float ySlow = 0.0f;
  float yFast = 0.0f;
  for (int i = 0; i <= 60; ++i) {
    ySlow = slow.Filter(0.1f * static_cast<float>(i) * kDt, kDt);
    yFast = fast.Filter(10.0f * static_cast<float>(i) * kDt, kDt);
  }
  const float lagSlow = (0.1f - ySlow) / 0.1f;
  const float lagFast = (10.0f - yFast) / 10.0f;
  EXPECT_LT(lagFast, lagSlow);
}

TEST(OneEuroSmoother, ANaNStepIsCarriedIntoTheState) {
  OneEuroSmoother f(2.0f, 0.35f, 1.0f);
  f.Filter(1.0f, kDt);
  EXPECT_TRUE(std::isnan(f.Filter(2.0f, std::nanf(""))));
}

}  // namespace
}  // namespace appweave
