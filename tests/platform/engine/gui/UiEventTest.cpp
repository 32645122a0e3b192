/*
 * Exercises an event's listener list: call order, removal by the id that AddListener returns,
 * changes made during Invoke, and copying. Each listener leaves a trace in a local counter or
 * list, and the tests compare these after each Invoke.
 */
#include "platform/engine/gui/UiEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(UiEventTest, ListenersRunInOrderAndCanBeRemoved) {
  UiEvent<int> event;
  std::vector<std::string> calls;
  const auto a = event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
  event.AddListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
  event.Invoke(1);
  event.RemoveListener(a);
  event.RemoveListener(999);  // unknown: nothing happens
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  event.RemoveAllListeners();
  event.Invoke(3);
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(event.GetListenerCount(), 0u);
}

TEST(UiEventTest, ListenersMayChangeTheListWhileItRuns) {
  UiEvent<> event;
  int first = 0, second = 0, added = 0;
  // Declared ahead of the listeners because the first one captures both by reference; they hold
  // their real ids by the time Invoke runs it.
  UiEvent<>::ListenerId self = 0, other = 0;
  self = event.AddListener([&] {
    ++first;
    event.RemoveListener(self);   // removes itself
    event.RemoveListener(other);  // and one that has not run yet: it is skipped
    event.AddListener([&] { ++added; });  // waits for the next Invoke
  });
  other = event.AddListener([&] { ++second; });
  event.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(added, 0);
  // Only the listener added during the first run is left, so first stays at 1 and added becomes 1.
  event.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(added, 1);
}

TEST(UiEventTest, CopiesCarryNoListeners) {
  UiEvent<> event;
  int calls = 0;
  event.AddListener([&] { ++calls; });
  UiEvent<> copy = event;
  copy.Invoke();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(event.GetListenerCount(), 1u);
}

}  // namespace
}  // namespace engine
