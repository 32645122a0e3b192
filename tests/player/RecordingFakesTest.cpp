#include "player/RecordingFakes.h"

#include <gtest/gtest.h>

#include "platform/engine/base/LogCapture.h"

namespace appweave::player {
namespace {

TEST(RecordingFakesTest, MessagesAreLoggedAndKept) {
  engine::LogCapture log;
  RecordingMessageQueue messages;
  messages.Post("saved", MessageKind::Success);
  messages.Post("lost", MessageKind::Error);
  ASSERT_EQ(messages.Messages.size(), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "[message 1] saved"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "[message 3] lost"));
}

}  // namespace
}  // namespace appweave::player
