// Runtime statistics under concurrent writers, the sampler's lines and rotation, and the
// hand-off file watcher stepped on a virtual clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "app/tracking/HandoffFileWatcher.h"
#include "app/tracking/RuntimeStats.h"
#include "app/tracking/StatsSampler.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

// Checks the process-wide counters and gauges, the sampler that writes them to a log, and the
// watcher that picks up a hand-off file. Begin, OnFrame and Step take the time as an argument, so
// seconds of behaviour run without sleeping; the last test goes through the player loop instead. A
// false from OnFrame or Step means that the routine has ended.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RuntimeStatsTest, ConcurrentIncrementsOfANewCounterAreNotLost) {
  const std::string name = "test.concurrent";
  // Neither thread finds the counter already made, so creating it is part of the race. Two threads
  // of 1000 increments must give exactly 2000; a second creation that replaced the first would
  // lose some.
  auto work = [&name] {
    for (int i = 0; i < 1000; ++i) RuntimeStats::IncrementCounter(name);
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(RuntimeStats::CounterValue(name), 2000);
  RuntimeStats::SetFloat("test.gauge", 2.5f);
  // 2^40 does not fit in 32 bits, so a value narrowed on the way in or out would show.
  RuntimeStats::SetLong("test.long", 1LL << 40);
  EXPECT_EQ(RuntimeStats::FloatValue("test.gauge"), 2.5f);
  EXPECT_EQ(RuntimeStats::LongValue("test.long"), 1LL << 40);
}

TEST(RuntimeStatsTest, StatisticsTextGivesCounterChangesSinceThePreviousLine) {
  RuntimeStats::IncrementCounter("test.text.a");
  // The snapshot holds test.text.a at its current value and lacks test.text.new. The next line of
  // text therefore reports one more for the first and, counting from 0, two for the second.
  std::map<std::string, std::int64_t> previous = RuntimeStats::CounterSnapshot();
  RuntimeStats::IncrementCounter("test.text.a");
  RuntimeStats::IncrementCounter("test.text.new");
  RuntimeStats::IncrementCounter("test.text.new");
  const std::string first = StatsSampler::BuildStatsText(previous);
  EXPECT_NE(first.find("test.text.a=1"), std::string::npos) << first;
  EXPECT_NE(first.find("test.text.new=2"), std::string::npos) << first;  // counts from 0
  // The first call also brought `previous` up to date, so with no increment in between the change
  // is now 0.
  const std::string second = StatsSampler::BuildStatsText(previous);
  EXPECT_NE(second.find("test.text.a=0"), std::string::npos) << second;
}

TEST(RuntimeStatsTest, SamplerWritesOneLinePerSecondAndRotatesOncePerProcess) {
  test_support::TempFolder folder;
  // The temporary stream is closed at the end of this statement, so the old text is on disk before
  // Begin moves it to the backup.
  std::ofstream(folder.Path() / "runtime_stats.log") << "old run\n";
  StatsSampler sampler(folder.Path(), "main");
  ASSERT_TRUE(sampler.Begin(10.0f));
  EXPECT_EQ(ReadText(sampler.BackupPath()), "old run\n");
  float now = 10.0f;
  // 130 frames of 1/60 s are about 2.17 s, enough for two one-second lines but not a third. The
  // spare 0.17 s keeps float rounding from deciding the count.
  for (int frame = 0; frame < 130; ++frame) {
    now += 1.0f / 60.0f;
    ASSERT_TRUE(sampler.OnFrame(now, 1.0f / 60.0f));
  }
  EXPECT_EQ(sampler.LinesWritten(), 2);
  const std::string log = ReadText(sampler.LogPath());
  EXPECT_NE(log.find("| main | fps 60."), std::string::npos) << log;

  // A second routine of the process does not rotate again.
  StatsSampler other(folder.Path(), "other");
  ASSERT_TRUE(other.Begin(now));
  // Another rotation would have replaced the old run's text with the lines written above.
  EXPECT_EQ(ReadText(sampler.BackupPath()), "old run\n");
  EXPECT_FALSE(ReadText(sampler.LogPath()).empty());
}

TEST(RuntimeStatsTest, AFailedAppendEndsTheRoutineAfterItsWindow) {
  test_support::TempFolder folder;
  const auto missing = folder.Path() / "no-such-folder";
  engine::LogCapture log;
  StatsSampler sampler(missing, "label");
  // Begin still succeeds although the folder does not exist; the failure shows only when a line is
  // appended.
  ASSERT_TRUE(sampler.Begin(0.0f));
  EXPECT_TRUE(sampler.OnFrame(0.5f, 0.5f));
  // The one-second window closes here, the append fails and the routine ends. The call after it
  // stays false and logs nothing more, so the error count remains 1.
  EXPECT_FALSE(sampler.OnFrame(1.0f, 0.5f));
  EXPECT_FALSE(sampler.OnFrame(2.0f, 0.5f));
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

TEST(HandoffFileWatcherTest, TakesTheFileAtTheNextHalfSecondStepAndDeletesIt) {
  struct Case {
    // An empty file is a valid hand-off: the result must then be present and empty, not absent.
    const char* name;
    std::string text;
  } cases[] = {{"text", "token=abc\nline 2"}, {"empty", ""}};
  for (const Case& c : cases) {
    test_support::TempFolder folder;
    engine::LogCapture log;
    HandoffFileWatcher watcher(folder.Path());
    float now = 0.0f;
    // Negative means "not taken yet", which works because the clock starts at 0.
    float takenAt = -1.0f;
    for (int frame = 0; frame < 200 && takenAt < 0.0f; ++frame, now += 0.1f) {
      // Frame 12 is at 1.2 s. The watcher looks every half second, so it misses the file at 1.0 s
      // and takes it at 1.5 s.
      if (frame == 12) std::ofstream(watcher.FilePath(), std::ios::binary) << c.text;
      if (!watcher.Step(now)) takenAt = now;
    }
    EXPECT_NEAR(takenAt, 1.5f, 1e-3f) << c.name;
    ASSERT_TRUE(watcher.Result()) << c.name;
    EXPECT_EQ(*watcher.Result(), c.text) << c.name;
    EXPECT_FALSE(std::filesystem::exists(watcher.FilePath())) << c.name;
    EXPECT_EQ(log.Count(engine::LogType::Log), 2u) << c.name;
  }
}

TEST(HandoffFileWatcherTest, StartCompletesTheResultFromTheRoutineOnItsHost) {
  test_support::TempFolder folder;
  const char* previous = std::getenv("STUDIO_PERSISTENT_DATA_PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards `previous`
  // is only compared with null, to tell an unset variable from an empty one.
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("STUDIO_PERSISTENT_DATA_PATH", folder.Path().c_str(), 1);
  engine::PlayerLoop::Reset();
  engine::LogCapture log;
  auto object = engine::GameObject::Create("handoff");
  auto host = object->AddComponent<HandoffRoutineHost>();
  auto result = HandoffFileWatcher::Start(*host);
  engine::PlayerLoop::RunFrames(3, 0.1);
  EXPECT_FALSE(result->IsDone());
  // Used only to learn the path of the hand-off file; it is never stepped.
  HandoffFileWatcher paths(folder.Path());
  std::ofstream(paths.FilePath()) << "account";
  // Ten frames of 0.1 s span a full second, so at least one half-second check falls after the file
  // was written.
  engine::PlayerLoop::RunFrames(10, 0.1);
  ASSERT_TRUE(result->IsDone());
  EXPECT_EQ(result->Value(), "account");
  engine::Object::DestroyImmediate(object);
  engine::PlayerLoop::Reset();
  if (previous != nullptr) {
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", saved.c_str(), 1);
  } else {
    ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
  }
}

}  // namespace
}  // namespace appweave
