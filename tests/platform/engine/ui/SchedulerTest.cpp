/*
 * Attaches an element to a panel, schedules callbacks on it and steps the player loop by fixed
 * frame times, so due times can be checked without real waiting. Each test counts or timestamps
 * the calls.
 */
#include "platform/engine/ui/ScheduledItem.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/base/Time.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }
};

TEST_F(SchedulerTest, EveryStartingInFiresOnTheRealTimeClockOnlyWhileAttached) {
  Panel panel;
  auto e = test_support::Make("e");
  panel.visualTree().Add(e);
  std::vector<long long> firedAt;
  // Adding 0.5 before the cast rounds to the nearest millisecond, so a sum of 0.05 s steps landing
  // just under 350 still reads 350.
  e->Execute([&](TimerState) { firedAt.push_back(static_cast<long long>(Time::realtimeSinceStartupAsDouble() * 1000 + 0.5)); })
      .Every(350)
      .StartingIn(350);
  for (int i = 0; i < 15; ++i) PlayerLoop::RunFrame(0.05);  // 750 ms
  EXPECT_EQ(firedAt, (std::vector<long long>{350, 700}));

  // The next 1000 ms would cover the due times 1050, 1400 and 1750.
  e->RemoveFromHierarchy();
  for (int i = 0; i < 20; ++i) PlayerLoop::RunFrame(0.05);
  EXPECT_EQ(firedAt.size(), 2u);
}

TEST_F(SchedulerTest, OnceZeroIntervalPauseResumeUntilAndExecuteLater) {
  Panel panel;
  auto e = test_support::Make("e");
  panel.visualTree().Add(e);
  int once = 0, every = 0, later = 0;
  bool stop = false;
  e->Execute([&] { ++once; });
  ScheduledItem& perUpdate = e->Execute([&] { ++every; }).Every(0).Until([&] { return stop; });
  ScheduledItem& delayed = e->Execute([&] { ++later; });
  delayed.Pause();
  PlayerLoop::RunFrames(3, 0.01);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(every, 3);
  EXPECT_EQ(later, 0);
  perUpdate.Pause();
  PlayerLoop::RunFrame(0.01);
  EXPECT_EQ(every, 3);
  perUpdate.Resume();
  PlayerLoop::RunFrame(0.01);
  EXPECT_EQ(every, 4);
  // The condition is tested before the callback runs, so this frame adds no call.
  stop = true;
  PlayerLoop::RunFrame(0.01);
  EXPECT_EQ(every, 4);
  EXPECT_FALSE(perUpdate.isActive());
  // This also wakes the paused item: 90 ms is too early, 110 ms is past the delay.
  delayed.ExecuteLater(100);
  PlayerLoop::RunFrames(9, 0.01);
  EXPECT_EQ(later, 0);
  PlayerLoop::RunFrames(2, 0.01);
  EXPECT_EQ(later, 1);
}

}  // namespace
}  // namespace engine
