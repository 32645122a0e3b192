/*
 * Checks that frames keep the panel list sorted by descending sorting order, and that repeated
 * frames reuse their memory.
 */
#include <gtest/gtest.h>

#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "tests/support/AllocationCounter.h"

namespace engine {
namespace {

TEST(UiStepTest, PanelsTakeInputTopFirstAndASteadyFrameAllocatesNothing) {
  PlayerLoop::Reset();
  Panel low;
  Panel high;
  low.sortingOrder = 1;
  high.sortingOrder = 5;
  // These frames sort the panels and let first-use allocations happen before the counting scope
  // opens.
  PlayerLoop::RunFrames(3, 1.0 / 60.0);
  ASSERT_EQ(Panel::AllPanels().size(), 2u);
  EXPECT_EQ(Panel::AllPanels()[0], &high);  // the one on top first
  const ::test_support::AllocationScope allocations;
  PlayerLoop::RunFrames(10, 1.0 / 60.0);
  EXPECT_EQ(allocations.Count(), 0);
  low.sortingOrder = 9;  // a changed order is sorted again
  PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_EQ(Panel::AllPanels()[0], &low);
  PlayerLoop::Reset();
}

}  // namespace
}  // namespace engine
