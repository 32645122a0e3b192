#include "player/RecordingFakes.h"

#include <gtest/gtest.h>

#include "platform/engine/base/LogCapture.h"

namespace appweave::player {
namespace {

TEST(RecordingFakesTest, MessagesAreLoggedAndUsageEventsStayQueuedUpToTheLimit) {
  engine::LogCapture log;
  RecordingMessageQueue messages;
  messages.Post("saved", MessageKind::Success);
  messages.Post("lost", MessageKind::Error);
  ASSERT_EQ(messages.Messages.size(), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "[message 1] saved"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[message 3] lost"));

  RecordingTelemetry telemetry;
  for (int i = 0; i < 1005; ++i) telemetry.Send(13, i, {{"success", true}});
  ASSERT_EQ(telemetry.Queue.size(), RecordingTelemetry::kMaxQueued);
  EXPECT_EQ(telemetry.Queue.front().Kind, 5);  // the oldest went first
  EXPECT_EQ(telemetry.Queue.back().Kind, 1004);
}

}  // namespace
}  // namespace appweave::player
