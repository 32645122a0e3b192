// The main thread's log-message event, and the device identifier.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/SystemInfo.h"

namespace engine {
namespace {

struct Seen {
  std::string text;
  LogType type;
};

TEST(ApplicationLogEventTest, MainThreadEntriesReachTheHandlersInOrderButNotTheirOwnOutput) {
  LogCapture log;  // keeps the test's output quiet; the event sits in front of it
  std::vector<Seen> first;
  std::vector<std::string> second;
  const int a = Application::AddLogMessageReceived([&](const std::string& text, const std::string& trace, LogType type) {
    EXPECT_TRUE(trace.empty());
    first.push_back({text, type});
    Debug::LogError("handler's own line");  // would loop for ever if fed back
  });
  const int b = Application::AddLogMessageReceived(
      [&](const std::string& text, const std::string&, LogType) { second.push_back(text); });

  Debug::LogWarning("one");
  Debug::LogError("two");
  std::thread([] { Debug::LogError("from a worker"); }).join();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].text, "one");
  EXPECT_EQ(first[0].type, LogType::Warning);
  EXPECT_EQ(first[1].text, "two");
  EXPECT_EQ(first[1].type, LogType::Error);
  EXPECT_EQ(second, (std::vector<std::string>{"one", "two"}));
  // "two", the worker's line and the handler's line after each of the two entries it saw.
  EXPECT_EQ(log.Count(LogType::Error), 4u);
  Application::RemoveLogMessageReceived(a);
  Debug::Log("three");
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.back(), "three");

  // A capture installed later that forwards keeps the event; a handler added again while the
  // event's sink is wrapped is not called twice.
  {
    LogCapture inner(/*forward=*/true);
    const int c = Application::AddLogMessageReceived([](const std::string&, const std::string&, LogType) {});
    Debug::Log("four");
    Application::RemoveLogMessageReceived(c);
  }
  EXPECT_EQ(second, (std::vector<std::string>{"one", "two", "three", "four"}));
  Application::RemoveLogMessageReceived(b);
}

TEST(ApplicationLogEventTest, TheDeviceIdentifierIsAStableKeyedHashOfTheMachineId) {
  const std::string id = SystemInfo::deviceUniqueIdentifier();
  ASSERT_EQ(id.size(), 40u);
  for (const char c : id) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(c)) << id;
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
  std::ifstream in("/etc/machine-id");
  std::string machine;
  if (std::getline(in, machine) && !machine.empty()) {
    EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
  }
}

}  // namespace
}  // namespace engine
