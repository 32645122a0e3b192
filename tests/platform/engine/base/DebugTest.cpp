/*
 * Logs through Debug and reads the results back from a LogCapture, which receives the entries for
 * as long as it lives. The tests cover the type and text of entries, logging from several threads
 * at once, and nested captures handing the sink back.
 */
#include "platform/engine/base/Debug.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/base/LogCapture.h"

namespace engine {
namespace {

TEST(DebugTest, EveryLevelReachesTheSinkWithItsType) {
  LogCapture log;
  Debug::Log("info");
  Debug::LogWarning("careful");
  Debug::LogError("broken");
  Debug::LogException(std::runtime_error("thrown"));
  // An int carries no what() text, so entry 4 is checked by its type alone.
  Debug::LogException(std::make_exception_ptr(42));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 5u);
  const std::vector<std::pair<LogType, std::string>> expected{
      {LogType::Log, "info"},
      {LogType::Warning, "careful"},
      {LogType::Error, "broken"},
      {LogType::Exception, "thrown"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].type, expected[i].first);
    EXPECT_EQ(entries[i].message, expected[i].second);
  }
  EXPECT_EQ(entries[4].type, LogType::Exception);
  // The math module's misuse reports arrive through the same log.
  Quaternion::LookRotation(Vector3::zero);
  // One entry comes from "info" and the other from LookRotation with a zero vector.
  EXPECT_EQ(log.Count(LogType::Log), 2u);
}

TEST(DebugTest, ConcurrentLoggingDeliversEveryEntryWhole) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  LogCapture log;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        Debug::LogWarning("thread " + std::to_string(t) + " entry " + std::to_string(i));
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), static_cast<size_t>(kThreads * kEach));
  std::set<std::string> unique;
  // The 800 messages differ in thread or entry number, so a smaller set would mean a repeated or
  // garbled text.
  for (const auto& e : entries) unique.insert(e.message);
  EXPECT_EQ(unique.size(), entries.size());
}

TEST(DebugTest, CaptureRestoresThePreviousSink) {
  LogCapture outer;
  {
    LogCapture inner;
    Debug::Log("inner");
    EXPECT_EQ(inner.Count(LogType::Log), 1u);
  }
  Debug::Log("outer");
  ASSERT_EQ(outer.Entries().size(), 1u);
  EXPECT_EQ(outer.Entries()[0].message, "outer");
}

}  // namespace
}  // namespace engine
