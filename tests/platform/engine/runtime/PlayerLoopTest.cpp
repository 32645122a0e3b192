/*
 * Checks the frame loop itself: how a frame moves the clocks, how render callbacks run, and when a
 * new component gets its first Start and Update. Frame lengths are handed to RunFrame, so the
 * expected times can be worked out by hand. Loop and clocks are static state, so the fixture
 * resets them before and after each test.
 */
#include "platform/engine/runtime/PlayerLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/Time.h"

namespace engine {
namespace {

constexpr float kTolSeconds = 1e-6f;

class PlayerLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }
};

TEST_F(PlayerLoopTest, ClocksAdvanceByTheFrameTimeAndTheScale) {
  struct Frame {
    double unscaled;
    double real;
    float timeScale;
    float expectedDelta;
    float expectedTime;
    float expectedUnscaledTime;
    float expectedRealtime;
  };
  // The totals run on from row to row. Row 2 adds 0.1 * 0.5 = 0.05 to the scaled time, giving
  // 0.15, but the full 0.1 to the unscaled time. In row 3 the scale of 0 stops scaled time, while
  // unscaled time reaches 0.4 and realtime, fed by the second number, 0.7.
  const Frame frames[] = {
      {0.1, 0.1, 1.0f, 0.1f, 0.1f, 0.1f, 0.1f},
      {0.1, 0.1, 0.5f, 0.05f, 0.15f, 0.2f, 0.2f},
      {0.2, 0.5, 0.0f, 0.0f, 0.15f, 0.4f, 0.7f},
      {0.1, 0.1, -3.0f, 0.0f, 0.15f, 0.5f, 0.8f},  // negative scale counts as 0
  };
  int frameNumber = 0;
  for (const Frame& f : frames) {
    // The increment sits in the trace argument, and the frameCount check below relies on it.
    SCOPED_TRACE(++frameNumber);
    Time::SetTimeScale(f.timeScale);
    PlayerLoop::RunFrame(f.unscaled, f.real);
    EXPECT_EQ(Time::frameCount(), frameNumber);
    EXPECT_NEAR(Time::deltaTime(), f.expectedDelta, kTolSeconds);
    EXPECT_NEAR(Time::unscaledDeltaTime(), static_cast<float>(f.unscaled), kTolSeconds);
    EXPECT_NEAR(Time::time(), f.expectedTime, kTolSeconds);
    EXPECT_NEAR(Time::unscaledTime(), f.expectedUnscaledTime, kTolSeconds);
    EXPECT_NEAR(Time::realtimeSinceStartup(), f.expectedRealtime, kTolSeconds);
  }
  PlayerLoop::RunFrame(-1.0);  // a negative frame time is taken as 0
  EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);

  PlayerLoop::Reset();
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::time(), 0.0f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  PlayerLoop::RunFrameFromClock();
  EXPECT_EQ(Time::deltaTime(), 0.0f) << "the first clocked frame has no previous frame";
}

TEST_F(PlayerLoopTest, RenderCallbacksRunInOrderUntilRemovedAndFramesDoNotNest) {
  std::vector<std::string> calls;
  const int first = PlayerLoop::AddRenderCallback([&] { calls.push_back("first"); });
  // Stands between two other callbacks to show that its exception is logged and does not keep the
  // later one from running.
  PlayerLoop::AddRenderCallback([&] { throw std::runtime_error("render failed"); });
  PlayerLoop::AddRenderCallback([&] {
    calls.push_back("last");
    EXPECT_TRUE(PlayerLoop::InFrame());
    // Caught on the spot, so this logic_error is not part of the one logged exception expected
    // below.
    EXPECT_THROW(PlayerLoop::RunFrame(0.1), std::logic_error);
  });
  LogCapture log;
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(log.Count(LogType::Exception), 1u);
  EXPECT_FALSE(PlayerLoop::InFrame());

  PlayerLoop::RemoveRenderCallback(first);
  calls.clear();
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(calls, std::vector<std::string>{"last"});
}

TEST_F(PlayerLoopTest, BehavioursAddedDuringAFrameStartInTheNextOne) {
  struct Counter : MonoBehaviour {
    int starts = 0, updates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
  };
  struct Spawner : MonoBehaviour {
    Ref<Counter> spawned;
    void Update() override {
      // Spawns once; later frames keep the same Counter, so the counts below belong to one object.
      if (!spawned) spawned = GameObject::Create("spawned")->AddComponent<Counter>();
    }
  };
  auto spawner = GameObject::Create("spawner")->AddComponent<Spawner>();
  PlayerLoop::RunFrame(0.1);
  ASSERT_TRUE(spawner->spawned);
  EXPECT_EQ(spawner->spawned->starts, 0);
  EXPECT_EQ(spawner->spawned->updates, 0);
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(spawner->spawned->starts, 1);
  EXPECT_EQ(spawner->spawned->updates, 1);
}

}  // namespace
}  // namespace engine
