/*
 * Steps coroutines frame by frame and checks in which frame their effects appear. Starting a
 * routine runs it at once up to its first wait, so some effects are visible before any frame;
 * after that, the virtual clock moves by a fixed length per frame. Repeating, delayed and progress
 * routines are checked by counts and reports, WhenAll and Sequence by the order of entries in a
 * log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/CoroutineUtil.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "tests/app/foundation/EngineTestSupport.h"

namespace appweave {
namespace {

using CoroutineUtilTest = test_support::EngineTest;

// Frame lengths are powers of two so that the virtual clock adds up exactly.
constexpr double kFrame = 0.125;

TEST_F(CoroutineUtilTest, RepeatingRoutinesInvokeAtStartThenOnSchedule) {
  struct Case {
    const char* name;
    std::function<engine::Coroutine(engine::Ref<engine::MonoBehaviour>, CoroutineUtil::Action)> run;
    std::vector<int> countsAfterEachFrame;  // invocation count after frames 1..6 (0 = at start)
  };
  // With frames of 0.125 s, a period of 0.25 s is due every second frame: 1, 1, 2, 2, 3, 3, 4. A
  // first delay of 0.5 s ends at frame 4, and the next call comes at frame 6. A delay of 0 s still
  // waits for one frame, so its count at start is 0.
  const Case cases[] = {
      {"every frame",
       [](auto host, auto a) { return CoroutineUtil::RunEveryFrame(host, a); },
       {1, 2, 3, 4, 5, 6, 7}},
      {"every 0.25 s",
       [](auto host, auto a) { return CoroutineUtil::RunRepeating(host, a, 0.25f); },
       {1, 1, 2, 2, 3, 3, 4}},
      {"after 0.5 s, then every 0.25 s",
       [](auto host, auto a) { return CoroutineUtil::RunRepeating(host, a, 0.5f, 0.25f); },
       {0, 0, 0, 0, 1, 1, 2}},
      {"once after 0.25 s",
       [](auto host, auto a) { return CoroutineUtil::RunAfterDelay(host, a, 0.25f); },
       {0, 0, 1, 1, 1, 1, 1}},
      {"once after 0 s",
       [](auto host, auto a) { return CoroutineUtil::RunAfterDelay(host, a, 0.0f); },
       {0, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayerLoop::Reset();
    auto host = engine::GameObject::Create("host")->AddComponent<test_support::HostBehaviour>();
    int count = 0;
    const engine::Coroutine handle = c.run(host, [&count] { ++count; });
    std::vector<int> counts = {count};
    for (int frame = 0; frame < 6; ++frame) {
      Frames(1, kFrame);
      counts.push_back(count);
    }
    EXPECT_EQ(counts, c.countsAfterEachFrame);
    // Stopping also ends the endless routines before count, which their action captures by
    // reference, goes out of scope.
    handle.Stop();
    Frames(4, kFrame);
    EXPECT_EQ(count, counts.back());  // a stopped routine invokes nothing more
  }
}

TEST_F(CoroutineUtilTest, MissingHostFailsAtOnceAndMissingActionEndsTheRoutine) {
  engine::Ref<engine::MonoBehaviour> none;
  // Without a host the call itself throws to the caller; without an action it is the routine that
  // fails, so the error is logged and the handle is finished before a frame has run.
  EXPECT_THROW(CoroutineUtil::RunEveryFrame(none, [] {}), engine::NullReferenceException);
  EXPECT_THROW(CoroutineUtil::RunProgress(
                   none, [](float) {}, 1.0f),
               engine::NullReferenceException);

  engine::LogCapture log;
  const engine::Coroutine handle = CoroutineUtil::RunEveryFrame(host_, nullptr);
  EXPECT_TRUE(handle.IsFinished());
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);
}

TEST_F(CoroutineUtilTest, ProgressReportsZeroFirstAndExactlyOneLast) {
  struct Case {
    float duration;
    std::vector<float> reports;
  };
  // 0.5 s spans four frames of 0.125 s, giving 0, 0.25, 0.5, 0.75 and 1, all exact in binary. A
  // zero or negative duration reports only the final 1.
  const Case cases[] = {
      {0.5f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
      {0.0f, {1.0f}},
      {-1.0f, {1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    std::vector<float> reports;
    Frames(1, kFrame);  // the clock starts at the routine's first step, not at zero
    const engine::Coroutine handle = CoroutineUtil::RunProgress(
        host_, [&](float p) { reports.push_back(p); }, c.duration);
    Frames(8, kFrame);
    EXPECT_EQ(reports, c.reports);
    EXPECT_TRUE(handle.IsFinished());
  }
}

// Each null yield costs one frame. The routine owns its name, but log is a raw pointer and must
// outlive it.
engine::IEnumerator WaitFrames(int frames, std::vector<std::string>* log, std::string name) {
  for (int i = 0; i < frames; ++i) co_yield nullptr;
  log->push_back(name);
}

TEST_F(CoroutineUtilTest, WhenAllEndsAfterItsSlowestRoutine) {
  std::vector<std::string> log;
  std::vector<engine::IEnumerator> routines;
  routines.push_back(WaitFrames(3, &log, "slow"));
  routines.push_back(WaitFrames(1, &log, "fast"));
  const engine::Coroutine all =
      host_->StartCoroutine(CoroutineUtil::WhenAll(host_, std::move(routines)));
  Frames(2, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"fast"}));
  EXPECT_FALSE(all.IsFinished());
  Frames(3, kFrame);  // the slow one ends in the next frame; the wait notices it within two more
  EXPECT_EQ(log, (std::vector<std::string>{"fast", "slow"}));
  EXPECT_TRUE(all.IsFinished());

  // With nothing to wait for, both end during StartCoroutine.
  EXPECT_TRUE(host_->StartCoroutine(CoroutineUtil::WhenAll(host_, {})).IsFinished());
  EXPECT_TRUE(host_->StartCoroutine(CoroutineUtil::Sequence({})).IsFinished());
}

TEST_F(CoroutineUtilTest, SequenceRunsItemsInOrderAndANullItemWaitsOneFrame) {
  std::vector<std::string> log;
  std::vector<engine::YieldItem> items;
  items.emplace_back(WaitFrames(2, &log, "first"));
  items.emplace_back(nullptr);
  items.emplace_back(CoroutineUtil::FromAction([&log] { log.push_back("action"); }));
  // The action runs in frame 3 and this wait takes two frames of 0.125 s, so the sequence cannot
  // end before frame 5, which is index 4 in the vectors below.
  items.emplace_back(engine::WaitForSeconds{0.25f});
  items.emplace_back(CoroutineUtil::YieldOnce(nullptr));
  const engine::Coroutine handle = host_->StartCoroutine(CoroutineUtil::Sequence(std::move(items)));

  std::vector<std::size_t> logSizes;
  std::vector<bool> finished;
  for (int frame = 0; frame < 8; ++frame) {
    Frames(1, kFrame);
    logSizes.push_back(log.size());
    finished.push_back(handle.IsFinished());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"first", "action"}));
  // "first" after two frames, the null item costs the third, then the action runs at once.
  EXPECT_EQ(logSizes, (std::vector<std::size_t>{0, 1, 2, 2, 2, 2, 2, 2}));
  const auto end = std::find(finished.begin(), finished.end(), true);
  // Needed before the subtraction: a handle that had not finished would give 8, which also passes
  // the check for at least 4.
  ASSERT_NE(end, finished.end());
  EXPECT_GE(end - finished.begin(), 4);  // the wait and the last item come after the action
}

}  // namespace
}  // namespace appweave
