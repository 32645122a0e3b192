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

}  // namespace
}  // namespace clipwright
