/*
 * Steps a Countdown along the virtual player-loop clock, one table row at a time, and compares its
 * elapsed seconds, progress and expiry flag with hand-computed values.
 */
#include <gtest/gtest.h>

#include "app/foundation/Countdown.h"
#include "tests/app/foundation/EngineTestSupport.h"

namespace appweave {
namespace {

using CountdownTest = test_support::EngineTest;

TEST_F(CountdownTest, ElapsedProgressAndExpiryOnTheGameClock) {
  struct Case {
    const char* name;
    float duration;
    // Counts as time already run: 0.25 s plus one frame of 0.25 s gives 0.5 s elapsed.
    float alreadyElapsed;
    int frames;  // of 0.25 s after the restart
    float elapsed;
    // Elapsed over duration, not capped at 1: six frames give 1.5.
    float progress;
    // Reaching the duration exactly already counts as over.
    bool isElapsed;
  };
  const Case cases[] = {
      {"fresh", 1.0f, 0.0f, 0, 0.0f, 0.0f, false},
      {"half way", 1.0f, 0.0f, 2, 0.5f, 0.5f, false},
      {"exactly at the duration", 1.0f, 0.0f, 4, 1.0f, 1.0f, true},
      {"beyond the duration", 1.0f, 0.0f, 6, 1.5f, 1.5f, true},
      {"restarted part way", 1.0f, 0.25f, 1, 0.5f, 0.5f, false},
      {"restarted already over", 1.0f, 1.0f, 0, 1.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames(3, 0.25);  // a clock that is not at zero
    Countdown countdown;
    countdown.Restart(c.duration, c.alreadyElapsed);
    Frames(c.frames, 0.25);
    EXPECT_FLOAT_EQ(countdown.Elapsed(), c.elapsed);
    EXPECT_FLOAT_EQ(countdown.Progress(), c.progress);
    EXPECT_EQ(countdown.IsElapsed(), c.isElapsed);
  }
}

}  // namespace
}  // namespace appweave
