/*
 * Sends 1005 usage events, kinds 0 to 1004, to the recording telemetry and checks that its queue
 * ends at the limit with 5 in front.
 */
#include "player/RecordingFakes.h"

#include <gtest/gtest.h>


namespace appweave::player {
namespace {

TEST(RecordingFakesTest, UsageEventsStayQueuedUpToTheLimit) {
  RecordingTelemetry telemetry;
  for (int i = 0; i < 1005; ++i) telemetry.Send(13, i, {{"success", true}});
  ASSERT_EQ(telemetry.Queue.size(), RecordingTelemetry::kMaxQueued);
  EXPECT_EQ(telemetry.Queue.front().Kind, 5);  // the oldest went first
  EXPECT_EQ(telemetry.Queue.back().Kind, 1004);
}

}  // namespace
}  // namespace appweave::player
