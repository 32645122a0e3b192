/*
 * Checks that forced layout rebuilds are logged by instance id, oldest first, and that the log
 * stays bounded. The log is static, so the test empties it before its exact comparison and again
 * at the end.
 */
#include "platform/engine/gui/LayoutRebuilder.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

TEST(LayoutRebuilderTest, TheRebuildLogKeepsTheNewestEntriesWithinItsCapacity) {
  PlayerLoop::Reset();
  LayoutRebuilder::ClearRebuildLog();
  auto a = GameObject::Create("a")->AddComponent<RectTransform>();
  auto b = GameObject::Create("b")->AddComponent<RectTransform>();
  LayoutRebuilder::ForceRebuildLayoutImmediate(a);
  LayoutRebuilder::ForceRebuildLayoutImmediate(b);
  EXPECT_EQ(LayoutRebuilder::RebuildLog(),
            (std::vector<std::int64_t>{a->GetInstanceID(), b->GetInstanceID()}));

  // A player that rebuilds every frame must not grow the log without end.
  for (size_t i = 0; i < 3 * LayoutRebuilder::kRebuildLogCapacity; ++i) {
    LayoutRebuilder::ForceRebuildLayoutImmediate(a);
  }
  // One b after a long run of a: finding b at the back shows that overflow discards old entries
  // and not the new one.
  LayoutRebuilder::ForceRebuildLayoutImmediate(b);
  const auto& log = LayoutRebuilder::RebuildLog();
  EXPECT_LE(log.size(), LayoutRebuilder::kRebuildLogCapacity);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), b->GetInstanceID());
  LayoutRebuilder::ClearRebuildLog();
  PlayerLoop::Reset();
}

}  // namespace
}  // namespace engine
