/*
 * Follows buffers through a pool whose state is static and may already hold some, so the inactive
 * counts are measured against the number waiting at the start.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/render/pipeline/CommandBufferPool.h"

namespace engine {
namespace {

TEST(CommandBufferPoolTest, ReleasedBuffersComeBackEmptyUnderTheirNewName) {
  const int waiting = CommandBufferPool::countInactive();
  const std::shared_ptr<CommandBuffer> first = CommandBufferPool::Get("Outline");
  EXPECT_EQ(first->name(), "Outline");
  first->Add([] {});
  first->Add([] {});
  const std::shared_ptr<CommandBuffer> second = CommandBufferPool::Get();
  EXPECT_NE(first, second);

  CommandBufferPool::Release(first);
  EXPECT_EQ(first->sizeInCommands(), 0);
  EXPECT_EQ(CommandBufferPool::countInactive(), waiting + 1);
  // Other buffers may be waiting as well, so getting this one back means that the last one
  // released is the first handed out.
  const std::shared_ptr<CommandBuffer> again = CommandBufferPool::Get("Markers");
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->name(), "Markers");

  CommandBufferPool::Release(second);
  LogCapture log;
  CommandBufferPool::Release(second);  // twice: refused
  CommandBufferPool::Release(nullptr);
  EXPECT_EQ(log.Count(LogType::Error), 2u);
  CommandBufferPool::Release(again);
  // second counts once despite its two releases, and null adds nothing.
  EXPECT_EQ(CommandBufferPool::countInactive(), waiting + 2);
}

}  // namespace
}  // namespace engine
