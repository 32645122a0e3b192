/*
 * Checks when a coroutine on a MonoBehaviour takes its next step and what ends it early. The frame
 * tests call StartCoroutine, which runs the body up to its first yield, then drive PlayerLoop by
 * hand with fixed frame lengths and read what the routine wrote through pointers to the test's
 * locals. The returned handle tells whether the routine has ended. Frame count, clocks and time
 * scale are static state, so PlayerLoop::Reset must come before anything that counts frames. The
 * last test needs no host or loop and steps an IEnumerator itself with MoveNext.
 */
#include "platform/engine/base/IEnumerator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/base/Time.h"

namespace engine {
namespace {

constexpr double kFrame = 0.1;  // seconds per test frame

struct Host : MonoBehaviour {
  // Null means no recording; a test that compares the order of the phases points it at a local
  // vector.
  std::vector<std::string>* trace = nullptr;
  void Update() override {
    if (trace) trace->push_back("Update");
  }
  void LateUpdate() override {
    if (trace) trace->push_back("LateUpdate");
  }
};

// Yields item once and records the frame in which it went on.
IEnumerator YieldThenMark(YieldItem item, int* resumedAt) {
  // The parameter lives in the coroutine's own frame, so the item outlasts the wait. resumedAt is
  // a raw pointer: its int must live until the routine has ended or been stopped.
  co_yield item;
  *resumedAt = Time::frameCount();
}

struct KeepWaitingUntilFrame : CustomYieldInstruction {
  explicit KeepWaitingUntilFrame(int f) : frame(f) {}
  // The wait ends in the first frame whose number has reached frame: with 2, frame 1 still waits
  // and frame 2 goes on.
  bool keepWaiting() override { return Time::frameCount() < frame; }
  int frame;
};

// Counts live instances, to see that a stopped routine's locals are released.
struct Guard {
  explicit Guard(int* live) : live_(live) { ++*live_; }
  // Runs when the coroutine frame is destroyed, even if the routine was left suspended at a yield,
  // so an endless loop can still bring the count back to 0.
  ~Guard() { --*live_; }
  int* live_;
};

class CoroutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset comes first, so the host is made in a fresh loop at frame 0 and time scale 1.
    PlayerLoop::Reset();
    go = GameObject::Create("host");
    host = go->AddComponent<Host>();
  }
  void TearDown() override { PlayerLoop::Reset(); }

  Ref<GameObject> go;
  Ref<Host> host;
};

TEST_F(CoroutineTest, EachYieldKindResumesInTheRightFrame) {
  struct Case {
    const char* name;
    // A factory, so that each item is built only when its case runs, after the Reset.
    std::function<YieldItem()> item;
    float timeScale;
    double realFrame;  // real seconds per frame
    int expectedFrame;
  };
  // A timed wait ends in the first frame whose clock has reached it. With 0.1 s frames, 0.25 s
  // falls between frame 2 (0.2) and frame 3 (0.3). At scale 0.5 a frame adds 0.05 s of scaled
  // time, so 0.24 s needs 5 frames (0.25). The realtime wait still takes 3 there, and takes 5 when
  // the real frame itself is 0.05 s. The non-zero lengths are no exact multiples of a frame, where
  // rounding could shift the result by one.
  const std::vector<Case> cases = {
      {"null waits one frame", [] { return YieldItem(nullptr); }, 1, kFrame, 1},
      {"seconds", [] { return YieldItem(WaitForSeconds{0.25f}); }, 1, kFrame, 3},
      {"zero seconds still waits a frame", [] { return YieldItem(WaitForSeconds{0}); }, 1, kFrame,
       1},
      {"seconds follow the time scale", [] { return YieldItem(WaitForSeconds{0.24f}); }, 0.5f,
       kFrame, 5},
      {"real seconds ignore the time scale",
       [] { return YieldItem(WaitForSecondsRealtime{0.25f}); }, 0.5f, kFrame, 3},
      {"real seconds follow the real clock",
       [] { return YieldItem(WaitForSecondsRealtime{0.24f}); }, 1, 0.05, 5},
      {"until", [] { return YieldItem(WaitUntil{[] { return Time::frameCount() >= 3; }}); }, 1,
       kFrame, 3},
      {"until an already true condition", [] { return YieldItem(WaitUntil{[] { return true; }}); },
       1, kFrame, 1},
      {"while", [] { return YieldItem(WaitWhile{[] { return Time::frameCount() < 4; }}); }, 1,
       kFrame, 4},
      {"end of frame", [] { return YieldItem(WaitForEndOfFrame{}); }, 1, kFrame, 1},
      {"custom instruction (shared)",
       [] { return YieldItem(std::make_shared<KeepWaitingUntilFrame>(2)); }, 1, kFrame, 2},
      {"custom instruction (temporary)", [] { return YieldItem(KeepWaitingUntilFrame(3)); }, 1,
       kFrame, 3},
      {"empty routine waits one frame", [] { return YieldItem(IEnumerator()); }, 1, kFrame, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own Reset: expectedFrame counts from frame 0, and the time scale of the
    // case before must not carry over.
    PlayerLoop::Reset();
    auto h = GameObject::Create("h")->AddComponent<Host>();
    Time::SetTimeScale(c.timeScale);
    // -1 stands for not resumed yet; 0 would be a real frame number, the one in which
    // StartCoroutine runs.
    int resumedAt = -1;
    Coroutine handle = h->StartCoroutine(YieldThenMark(c.item(), &resumedAt));
    // Stops at the first resume. The limit of 8 lies above the largest expected frame, 5, so a
    // wait that never ends fails the check below instead of hanging the test.
    for (int frame = 1; frame <= 8 && resumedAt < 0; ++frame) PlayerLoop::RunFrame(kFrame, c.realFrame);
    EXPECT_EQ(resumedAt, c.expectedFrame);
    // Marking the frame is the routine's last act, so it must be finished in that same frame, not
    // one later.
    EXPECT_TRUE(handle.IsFinished());
  }
}

TEST_F(CoroutineTest, FirstStepRunsInsideStartCoroutineAndPhasesKeepTheirOrder) {
  std::vector<std::string> trace;
  host->trace = &trace;
  // Static functions rather than capturing lambdas: a coroutine copies its parameters into its own
  // frame, while captures stay in the lambda object, which may be gone when the routine resumes.
  struct Routines {
    static IEnumerator NullThenEnd(std::vector<std::string>* t) {
      t->push_back("first step");
      co_yield nullptr;
      t->push_back("after null");
      co_yield WaitForEndOfFrame{};
      t->push_back("end of frame");
    }
  };
  PlayerLoop::AddRenderCallback([&] { trace.push_back("render"); });
  host->StartCoroutine(Routines::NullThenEnd(&trace));
  EXPECT_EQ(trace, std::vector<std::string>{"first step"});
  trace.clear();

  PlayerLoop::RunFrame(kFrame);  // Start + Update, then the null wait resumes before LateUpdate
  // The end-of-frame wait begins in the middle of this frame and still ends in it, after the
  // render callback, so one RunFrame carries the routine through both yields.
  EXPECT_EQ(trace, (std::vector<std::string>{"Update", "after null", "LateUpdate", "render",
                                             "end of frame"}));
}

TEST_F(CoroutineTest, NestedRoutinesFinishBeforeTheParentResumes) {
  std::vector<std::string> trace;
  struct Routines {
    static IEnumerator Child(std::vector<std::string>* t, std::string name, int frames) {
      for (int i = 0; i < frames; ++i) {
        t->push_back(name + " step " + std::to_string(i) + " @" + std::to_string(Time::frameCount()));
        co_yield nullptr;
      }
      t->push_back(name + " done @" + std::to_string(Time::frameCount()));
    }
    static IEnumerator Parent(std::vector<std::string>* t) {
      t->push_back("parent begins");
      // The child takes its first step at once, still at frame 0, and the parent goes on in the
      // very step in which the child ends, so nesting costs no extra frame.
      co_yield Child(t, "child", 2);
      t->push_back("parent resumes @" + std::to_string(Time::frameCount()));
      co_yield Child(t, "instant", 0);  // finishes at once: the parent goes on in the same step
      t->push_back("parent ends @" + std::to_string(Time::frameCount()));
    }
  };
  Coroutine handle = host->StartCoroutine(Routines::Parent(&trace));
  // Two frames cover the child's two null waits; the third shows that nothing more is recorded.
  PlayerLoop::RunFrames(3, kFrame);
  const std::vector<std::string> expected{
      "parent begins",   "child step 0 @0",    "child step 1 @1", "child done @2",
      "parent resumes @2", "instant done @2", "parent ends @2"};
  EXPECT_EQ(trace, expected);
  EXPECT_TRUE(handle.IsFinished());
}

TEST_F(CoroutineTest, YieldingAHandleWaitsUntilThatRoutineHasFinished) {
  int slowDoneAt = -1;
  int waiterResumedAt = -1;
  // With 0.1 s frames, 0.35 s is reached in frame 4 (0.4 s). The waiter must go on in that frame
  // too, not one later.
  Coroutine slow = host->StartCoroutine(YieldThenMark(WaitForSeconds{0.35f}, &slowDoneAt));
  host->StartCoroutine(YieldThenMark(slow, &waiterResumedAt));
  PlayerLoop::RunFrames(6, kFrame);
  EXPECT_EQ(slowDoneAt, 4);
  EXPECT_EQ(waiterResumedAt, 4);

  // A finished handle does not hold anyone up; a stopped one counts as finished.
  int afterFinished = -1;
  host->StartCoroutine(YieldThenMark(slow, &afterFinished));
  // No frame has run since the start, so the wait on a finished handle did not hold the routine
  // back at all; the frame is still 6.
  EXPECT_EQ(afterFinished, Time::frameCount());
  int afterStopped = -1;
  // slowDoneAt is only something to point at: the predicate stays false, so this routine never
  // gets to write it.
  Coroutine forever = host->StartCoroutine(YieldThenMark(WaitUntil{[] { return false; }}, &slowDoneAt));
  host->StartCoroutine(YieldThenMark(forever, &afterStopped));
  forever.Stop();
  // The waiter was already suspended when Stop was called, so it needs this frame, number 7, to go
  // on.
  PlayerLoop::RunFrame(kFrame);
  EXPECT_EQ(afterStopped, Time::frameCount());
}

TEST_F(CoroutineTest, StoppingDisablingOrDestroyingTheHostEndsItsRoutines) {
  struct Case {
    const char* name;
    std::function<void(const Ref<Host>&, const Coroutine&)> end;
  };
  const std::vector<Case> cases = {
      {"handle Stop", [](const Ref<Host>&, const Coroutine& c) { c.Stop(); }},
      {"StopCoroutine", [](const Ref<Host>& h, const Coroutine& c) { h->StopCoroutine(c); }},
      {"StopAllCoroutines", [](const Ref<Host>& h, const Coroutine&) { h->StopAllCoroutines(); }},
      {"host disabled", [](const Ref<Host>& h, const Coroutine&) { h->SetEnabled(false); }},
      {"object deactivated",
       [](const Ref<Host>& h, const Coroutine&) { h->gameObject()->SetActive(false); }},
      {"host destroyed at frame end", [](const Ref<Host>& h, const Coroutine&) { Object::Destroy(h); }},
      {"object destroyed at once",
       [](const Ref<Host>& h, const Coroutine&) { Object::DestroyImmediate(h->gameObject()); }},
  };
  struct Routines {
    static IEnumerator CountFrames(int* steps, int* live) {
      Guard guard(live);
      for (;;) {
        ++*steps;
        co_yield nullptr;
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerLoop::Reset();
    auto h = GameObject::Create("h")->AddComponent<Host>();
    int steps = 0;
    int live = 0;
    Coroutine handle = h->StartCoroutine(Routines::CountFrames(&steps, &live));
    PlayerLoop::RunFrame(kFrame);
    // One step comes from StartCoroutine and one from frame 1. The limits below count from 2, so
    // the case cannot go on without it.
    ASSERT_EQ(steps, 2);
    c.end(h, handle);
    PlayerLoop::RunFrames(3, kFrame);
    EXPECT_LE(steps, 3) << "at most the frame of a deferred destroy";
    // A deferred destroy is done by now as well, so two more frames must leave the count
    // unchanged.
    const int stepsAfter = steps;
    PlayerLoop::RunFrames(2, kFrame);
    EXPECT_EQ(steps, stepsAfter);
    EXPECT_TRUE(handle.IsFinished());
    EXPECT_EQ(live, 0) << "the stopped routine's locals are released";
  }
}

TEST_F(CoroutineTest, RoutinesStartedWhileTheHostIsBeingDestroyedEndWithIt) {
  struct Routines {
    static IEnumerator Forever(int* live) {
      Guard guard(live);
      for (;;) co_yield nullptr;
    }
  };
  struct StartsOnDestroy : MonoBehaviour {
    int* live = nullptr;
    Coroutine started;
    // Runs from within DestroyImmediate, so StartCoroutine meets a host that is already on its way
    // out. The handle stays in the component to be read afterwards.
    void OnDestroy() override { started = StartCoroutine(Routines::Forever(live)); }
  };
  for (const bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "game object destroyed" : "component destroyed");
    int live = 0;
    auto b = GameObject::Create("dying")->AddComponent<StartsOnDestroy>();
    b->live = &live;
    const Ref<StartsOnDestroy> keep = b;
    if (wholeObject) {
      Object::DestroyImmediate(b->gameObject());
    } else {
      Object::DestroyImmediate(b);
    }
    // No frame has run since the destruction, so the clean-up cannot have waited for the loop.
    EXPECT_TRUE(keep.get()->started.IsFinished());
    EXPECT_EQ(live, 0) << "the routine's locals are released at once";
  }
}

TEST_F(CoroutineTest, ARoutineMayStopItselfOrDestroyItsOwnHost) {
  struct Routines {
    static IEnumerator StopSelf(Ref<Host> h, int* after) {
      co_yield nullptr;
      // The routine is told to stop while it is running. Its step goes on to the next yield and it
      // is not resumed from there, so after ends at 1; one more resume would make it 101.
      h->StopAllCoroutines();
      ++*after;  // the current step still finishes
      co_yield nullptr;
      *after += 100;
    }
    static IEnumerator DestroyHost(Ref<Host> h, int* after) {
      co_yield nullptr;
      // The host goes away while its own routine is on the call stack; h and after are still read
      // from the coroutine frame until the next yield.
      Object::DestroyImmediate(h->gameObject());
      ++*after;
      co_yield nullptr;
      *after += 100;
    }
  };
  int stopAfter = 0;
  Coroutine a = host->StartCoroutine(Routines::StopSelf(host, &stopAfter));
  auto other = GameObject::Create("other")->AddComponent<Host>();
  int destroyAfter = 0;
  Coroutine b = other->StartCoroutine(Routines::DestroyHost(other, &destroyAfter));
  // The first frame does the stop and the destroy; the other two give a routine kept alive by
  // mistake the chance to resume.
  PlayerLoop::RunFrames(3, kFrame);
  EXPECT_EQ(stopAfter, 1);
  EXPECT_EQ(destroyAfter, 1);
  EXPECT_TRUE(a.IsFinished());
  EXPECT_TRUE(b.IsFinished());
}

TEST_F(CoroutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  struct Routines {
    static IEnumerator ThrowAfter(int frames) {
      // With 0 frames the loop body is never entered, so the throw comes in the first step, inside
      // StartCoroutine.
      for (int i = 0; i < frames; ++i) co_yield nullptr;
      throw std::runtime_error("routine failed on purpose");
    }
    static IEnumerator Outer(int* steps) {
      co_yield ThrowAfter(1);  // the failure of a nested routine ends the whole coroutine
      ++*steps;
    }
    static IEnumerator Steady(int* steps) {
      for (;;) {
        ++*steps;
        co_yield nullptr;
      }
    }
  };
  // Made before the first routine starts, because the count of 3 below includes the throw inside
  // StartCoroutine.
  LogCapture log;
  Coroutine immediate;
  EXPECT_NO_THROW(immediate = host->StartCoroutine(Routines::ThrowAfter(0)));
  EXPECT_TRUE(immediate.IsFinished());
  int outerSteps = 0;
  int steadySteps = 0;
  Coroutine later = host->StartCoroutine(Routines::ThrowAfter(2));
  Coroutine outer = host->StartCoroutine(Routines::Outer(&outerSteps));
  Coroutine steady = host->StartCoroutine(Routines::Steady(&steadySteps));
  PlayerLoop::RunFrames(4, kFrame);
  EXPECT_TRUE(later.IsFinished());
  EXPECT_TRUE(outer.IsFinished());
  EXPECT_EQ(outerSteps, 0);
  EXPECT_FALSE(steady.IsFinished());
  // One step from StartCoroutine and one in each of 4 frames: the failures in frames 1 and 2 cost
  // this routine no step.
  EXPECT_EQ(steadySteps, 5);
  // One each from immediate, later and outer; a failure that ends both a nested routine and its
  // parent is logged once.
  EXPECT_EQ(log.Count(LogType::Exception), 3u);
  EXPECT_TRUE(log.Contains(LogType::Exception, "routine failed on purpose"));

  // A throwing condition ends its routine the same way.
  int never = -1;
  // The lambda only throws, so it spells out its bool result; deduction would give void, which
  // cannot serve as a condition.
  Coroutine condition = host->StartCoroutine(YieldThenMark(
      WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }}, &never));
  PlayerLoop::RunFrame(kFrame);
  EXPECT_TRUE(condition.IsFinished());
  EXPECT_EQ(never, -1);
  EXPECT_TRUE(log.Contains(LogType::Exception, "bad predicate"));
}

TEST_F(CoroutineTest, NothingStartsOnAnInactiveHost) {
  go->SetActive(false);
  int ran = 0;
  struct Routines {
    static IEnumerator Mark(int* ran) {
      ++*ran;
      // Makes Mark a coroutine; without a co_ keyword it would be a plain function with no
      // IEnumerator to return.
      co_return;
    }
  };
  LogCapture log;
  Coroutine handle = host->StartCoroutine(Routines::Mark(&ran));
  // An active host would run the first step inside StartCoroutine, so 0 shows that the body was
  // never entered. The caller still gets a handle, already finished.
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(handle.IsFinished());
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The form routines must use for a wait on a capturing predicate: a named local. Run under the
// sanitizer build, a mishandled temporary shows as a use-after-free; the count shows a leak.
IEnumerator WaitOnShared(std::shared_ptr<int> value) {
  const WaitUntil positive{[value] { return *value > 0; }};
  co_yield positive;
  *value += 10;
}

TEST(CoroutineCaptureTest, NamedWaitOnCapturingPredicateReleasesItsCaptures) {
  auto value = std::make_shared<int>(0);
  {
    IEnumerator routine = WaitOnShared(value);
    ASSERT_TRUE(routine.MoveNext());
    *value = 1;
    // Goes past the wait and runs to the end, so the value becomes 1 + 10 = 11 and there is no
    // further step.
    EXPECT_FALSE(routine.MoveNext());
  }
  EXPECT_EQ(*value, 11);
  // The parameter and the lambda's capture each held a reference. The inner block destroys the
  // routine first, so only the test's own pointer may be left.
  EXPECT_EQ(value.use_count(), 1);
}

}  // namespace
}  // namespace engine
