// The discovery responder's reply limit on an explicit clock: no one-second span may hold more
// than the limit, also across the moment a per-second counter would restart.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/tracking/ReplyRateLimiter.h"

namespace appweave {
namespace {

using Clock = ReplyRateLimiter::Clock;
using std::chrono::milliseconds;

// A point well past the clock's epoch, so that no time below is negative.
const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

int Take(ReplyRateLimiter& limiter, Clock::time_point at, int requests) {
  int allowed = 0;
  for (int i = 0; i < requests; ++i) allowed += limiter.TryTake(at) ? 1 : 0;
  return allowed;
}

TEST(ReplyRateLimiterTest, BurstsStraddlingASecondBoundaryStayWithinTheLimit) {
  ReplyRateLimiter limiter(20);
  // One reply opens the second, 19 more come just before its end, then a burst just after it: a
  // counter restarted every second would answer 20 more and put 39 replies into 0.1 s.
  EXPECT_EQ(Take(limiter, kStart, 1), 1);
  EXPECT_EQ(Take(limiter, kStart + milliseconds(950), 40), 19);
  EXPECT_EQ(Take(limiter, kStart + milliseconds(1050), 40), 1);  // the first reply has left
  EXPECT_EQ(Take(limiter, kStart + milliseconds(1900), 40), 0);
  // A second after the 19, their places are free again.
  EXPECT_EQ(Take(limiter, kStart + milliseconds(1950), 40), 19);
}

TEST(ReplyRateLimiterTest, RandomTrafficIsAnsweredExactlyWhileTheLastSecondHasRoom) {
  constexpr int kLimit = 5;
  ReplyRateLimiter limiter(kLimit);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> gapMs(0, 150);
  std::vector<Clock::time_point> allowed;
  Clock::time_point now = kStart;
  for (int i = 0; i < 2000; ++i) {
    now += milliseconds(gapMs(random));
    // The reference: a request is answered exactly when fewer than kLimit replies went out in
    // the second before it.
    int recent = 0;
    for (const Clock::time_point at : allowed) recent += now - at < std::chrono::seconds(1) ? 1 : 0;
    const bool answered = limiter.TryTake(now);
    ASSERT_EQ(answered, recent < kLimit) << "request " << i;
    if (answered) allowed.push_back(now);
  }
  ASSERT_GT(allowed.size(), 500u);
  // Hence no span of one second holds more than kLimit replies: every reply comes at least a
  // second after the one kLimit places before it.
  for (std::size_t i = kLimit; i < allowed.size(); ++i) {
    EXPECT_GE(allowed[i] - allowed[i - kLimit], std::chrono::seconds(1)) << i;
  }
}

TEST(ReplyRateLimiterTest, ALimitOfZeroAllowsNothing) {
  ReplyRateLimiter none(0);
  EXPECT_FALSE(none.TryTake(kStart));
  EXPECT_FALSE(none.TryTake(kStart + std::chrono::hours(1)));
}

}  // namespace
}  // namespace appweave
