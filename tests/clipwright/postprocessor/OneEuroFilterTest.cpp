#include "clipwright/postprocessor/one_euro_filter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace clipwright {
namespace {

TEST(ClipwrightOneEuroFilter, FirstValuePassesAndClockFollowsTimestamps) {
  OneEuroFilter bank(20.0f, 2.0f, 3.0f, 1.0f);
  bank.set_channel_count(2);
  EXPECT_EQ(bank.filter(0, 5.0f, 0.0f), 5.0f);
  EXPECT_EQ(bank.last_time(), 0.0f);
  EXPECT_EQ(bank.frequency(), 20.0f);
  const float y = bank.filter(0, 6.0f, 0.05f);
  EXPECT_NEAR(bank.frequency(), 20.0f, 1e-3f);
  EXPECT_GT(y, 5.0f);
  EXPECT_LT(y, 6.0f);  // smoothed, not passed through
  // Channel 1 starts fresh even though the clock has moved.
  EXPECT_EQ(bank.filter(1, -3.0f, 0.05f), -3.0f);
  // Same timestamp and -1 leave the clock alone.
  bank.filter(0, 6.0f, 0.05f);
  bank.filter(0, 6.0f, -1.0f);
  EXPECT_NEAR(bank.frequency(), 20.0f, 1e-3f);
  EXPECT_EQ(bank.last_time(), 0.05f);
}

TEST(ClipwrightOneEuroFilter, ConstantSignalStaysPutAndFastMovesAreFollowedFaster) {
  OneEuroFilter slow(20.0f, 1.0f, 0.0f, 1.0f);
  OneEuroFilter adaptive(20.0f, 1.0f, 3.0f, 1.0f);
  slow.set_channel_count(1);
  adaptive.set_channel_count(1);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(slow.filter(0, 2.5f, 0.05f * static_cast<float>(i)), 2.5f, 1e-6f);
    adaptive.filter(0, 2.5f, 0.05f * static_cast<float>(i));
  }
  // A step: the speed term raises the cut-off, so the adaptive filter lags less.
  const float s = slow.filter(0, 3.5f, 0.5f);
  const float a = adaptive.filter(0, 3.5f, 0.5f);
  EXPECT_GT(a, s);
  EXPECT_LT(a, 3.5f);
}

TEST(ClipwrightOneEuroFilter, ClearRestartsChannelsButKeepsFrequency) {
  OneEuroFilter bank(20.0f, 2.0f, 3.0f, 1.0f);
  bank.set_channel_count(1);
  bank.filter(0, 1.0f, 0.0f);
  bank.filter(0, 2.0f, 0.1f);  // frequency becomes 10 Hz
  EXPECT_NEAR(bank.frequency(), 10.0f, 1e-3f);
  bank.clear();
  EXPECT_EQ(bank.last_time(), -1.0f);
  EXPECT_EQ(bank.filter(0, 7.0f, 3.0f), 7.0f);
  EXPECT_NEAR(bank.frequency(), 10.0f, 1e-3f);  // the first timestamp only sets last_time
}

TEST(ClipwrightOneEuroFilter, BackwardTimestampRaisesRangeErrorAndBankStaysUsable) {
  OneEuroFilter bank(20.0f, 2.0f, 3.0f, 1.0f);
  bank.set_channel_count(1);
  bank.filter(0, 1.0f, 0.1f);
  try {
    bank.filter(0, 1.0f, 0.0f);
    FAIL() << "expected a range error";
  } catch (const std::range_error& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("alpha should be in (0.0., 1.0] and its current value is -", 0), 0u)
        << text;
  }
  // A forward timestamp restores a positive frequency and the channel works again.
  EXPECT_NO_THROW(bank.filter(0, 1.0f, 0.2f));

  OneEuroFilter zero_cutoff(20.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_THROW(zero_cutoff.set_channel_count(1), std::range_error);
}

// The joint bank's filter (20 Hz, min cut-off 2 Hz, beta 3, derivative cut-off 1 Hz) on a short
// signal against the float64 re-derivation of the published One Euro filter
// (tests/clipwright/reference_values.py). The derivative is taken against the last filtered
// output, which is what the fourth and later outputs depend on.
TEST(ClipwrightOneEuroFilter, OutputsMatchTheReferenceFilter) {
  constexpr float kTol = 1e-6f;  // float32 arithmetic on values below 1
  OneEuroFilter bank(20.0f, 2.0f, 3.0f, 1.0f);
  bank.set_channel_count(1);
  const float input[] = {0.0f, 0.1f, 0.25f, 0.2f, 0.3f, 0.3f};
  const float expected[] = {0.0f, 0.05189835039052748f, 0.18082750642153675f,
                            0.1927784577768405f, 0.26293303103634635f, 0.28655740259479123f};
  const float times[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(bank.filter(0, input[i], times[i]), expected[i], kTol) << "step " << i;
  }
}

}  // namespace
}  // namespace clipwright
