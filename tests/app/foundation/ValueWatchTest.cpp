/*
 * Checks when a value watch calls back and with what. A watch is a coroutine on the fixture's
 * host: it reads the value and reports it during the start, then tests it once per frame. The
 * tests change a captured local, run frames and compare the recorded calls, first for the equality
 * rules, then for timing and for watches that start a routine per change. The lambdas hold
 * references to locals, so no frame may run a watch after its test body has ended.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/foundation/ValueWatch.h"
#include "platform/engine/math/Vector3.h"
#include "tests/app/foundation/EngineTestSupport.h"

namespace appweave {

// A record that compares by content when watched through pointers, like a protocol message.
struct ContentRecord {
  int value = 0;
  friend bool operator==(const ContentRecord&, const ContentRecord&) = default;
};
// A specialization must stand in a namespace that encloses its template and come before the first
// use for that type. That is why it is out here and not in the unnamed namespace below.
template <>
inline constexpr bool kWatchByValue<ContentRecord> = true;

namespace {

using ValueWatchTest = test_support::EngineTest;

// NaN differs from itself under ==, which makes it the value that tells the watch's own equality
// from the plain operator.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Starts a watch of `value` and returns how many callbacks each step of `changes` caused: the
// first entry counts the callbacks of the start, each later one those of one frame after the
// value was replaced by the next entry.
template <typename T>
std::vector<int> CallbacksPerStep(engine::Ref<engine::MonoBehaviour> host, std::vector<T> changes) {
  // `changes` needs at least one entry, because its first is the value at the start.
  T value = changes.front();
  int calls = 0;
  const engine::Coroutine handle = host->StartCoroutine(
      ValueWatch::Observe([&value] { return value; }, [&calls](const T&) { ++calls; }));
  // The start has already run the first callback, so `calls` is read before any frame.
  std::vector<int> perStep = {calls};
  for (std::size_t i = 1; i < changes.size(); ++i) {
    value = changes[i];
    const int before = calls;
    engine::PlayerLoop::RunFrame(0.125);
    perStep.push_back(calls - before);
  }
  handle.Stop();  // the watch refers to this frame's locals
  return perStep;
}

TEST_F(ValueWatchTest, ChangesAreDecidedByExactTypedEquality) {
  EXPECT_EQ(CallbacksPerStep<int>(host_, {1, 1, 2, 2, 3}), (std::vector<int>{1, 0, 1, 0, 1}));
  // Negative zero equals zero and causes no call. For a plain float, NaN followed by NaN also
  // counts as unchanged, or the watch would fire every frame.
  EXPECT_EQ(CallbacksPerStep<float>(host_, {0.0f, -0.0f, kNaN, kNaN, 1.0f}),
            (std::vector<int>{1, 0, 1, 0, 1}));
  // The second string is assembled separately, so it is the characters that match and not the
  // storage. A difference in case is a change.
  EXPECT_EQ(CallbacksPerStep<std::string>(host_, {"abc", std::string("ab") + "c", "ABC", "ABC"}),
            (std::vector<int>{1, 0, 1, 0}));
  // A vector with a NaN member never equals itself, so it is reported at every test.
  const engine::Vector3 nanVector(kNaN, 0.0f, 0.0f);
  EXPECT_EQ(CallbacksPerStep<engine::Vector3>(
                host_, {engine::Vector3(0, 0, 0), engine::Vector3(-0.0f, 0, 0), nanVector,
                        nanVector, nanVector}),
            (std::vector<int>{1, 0, 1, 1, 1}));
  // Empty equals empty; going from empty to 4 and back are two changes.
  EXPECT_EQ(
      CallbacksPerStep<std::optional<int>>(host_, {std::nullopt, std::nullopt, 4, 4, std::nullopt}),
      (std::vector<int>{1, 0, 1, 0, 1}));
  using Pair = std::tuple<bool, int>;
  // One differing member is enough to make the tuple a change.
  EXPECT_EQ(CallbacksPerStep<Pair>(host_, {{true, 1}, {true, 1}, {true, 2}, {false, 2}}),
            (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(ValueWatchTest, ReferencesCompareByIdentityUnlessTheirClassComparesByContent) {
  struct Plain {
    int value = 0;
  };
  // Both objects hold 0, yet going from one to the other is reported, since this type has not
  // opted in to comparison by content. Null is an ordinary value: going to it or leaving it is a
  // change, staying on it is not.
  auto plainA = std::make_shared<Plain>(), plainB = std::make_shared<Plain>();
  std::shared_ptr<Plain> none;
  EXPECT_EQ(
      CallbacksPerStep<std::shared_ptr<Plain>>(host_, {plainA, plainA, plainB, none, none, plainB}),
      (std::vector<int>{1, 0, 1, 1, 0, 1}));

  // Records A and B are distinct objects that both hold 5, so the step between them is silent; C
  // holds 6 and is reported.
  auto recordA = std::make_shared<ContentRecord>(ContentRecord{5});
  auto recordB = std::make_shared<ContentRecord>(ContentRecord{5});
  auto recordC = std::make_shared<ContentRecord>(ContentRecord{6});
  EXPECT_EQ(
      CallbacksPerStep<std::shared_ptr<ContentRecord>>(host_, {recordA, recordB, recordC, nullptr}),
      (std::vector<int>{1, 0, 1, 1}));
}

TEST_F(ValueWatchTest, ChangesAreSampledOncePerFrameWithTheValueSeenAfterTheChange) {
  int value = 1;
  std::vector<int> seen;
  const engine::Coroutine handle = host_->StartCoroutine(ValueWatch::Observe(
      [&value] { return value; }, [&seen](const int& v) { seen.push_back(v); }));
  EXPECT_EQ(seen, (std::vector<int>{1}));  // the first callback comes during the start
  // The 2 is overwritten before a frame runs, so the watch never sees it.
  value = 2;
  value = 3;
  Frames(1, 0.125);
  value = 4;
  value = 3;  // changed and changed back before the next test
  Frames(3, 0.125);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));

  handle.Stop();
  value = 10;
  Frames(3, 0.125);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST_F(ValueWatchTest, ACallbackThatChangesTheValueCausesOneMoreCallback) {
  int value = 0;
  std::vector<int> seen;
  host_->StartCoroutine(ValueWatch::Observe([&value] { return value; },
                                            [&](const int& v) {
                                              seen.push_back(v);
                                              // The new value arrives while 0 is being reported.
                                              // The watch must go on comparing with that 0, or the
                                              // 1 would be lost; the condition keeps the callback
                                              // from changing it again.
                                              if (v == 0) value = 1;
                                            }));
  Frames(4, 0.125);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST_F(ValueWatchTest, UnstartedWatchReadsNothingAndAMissingCallbackFailsAfterOneRead) {
  int reads = 0;
  // Creating the enumerator runs none of its body; without a start, frames do not reach it.
  engine::IEnumerator unstarted =
      ValueWatch::Observe([&reads] { return ++reads; }, [](const int&) {});
  Frames(2, 0.125);
  EXPECT_EQ(reads, 0);

  // The type is spelled out because a null callback gives nothing to deduce it from.
  const engine::Coroutine failed =
      host_->StartCoroutine(ValueWatch::Observe<int>([&reads] { return ++reads; }, nullptr));
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(failed.IsFinished());
}

// Notes its value when first stepped, then stays busy for `frames` frames. It writes through the
// pointer, so the vector must outlive the routine.
engine::IEnumerator RecordFor(int frames, int value, std::vector<int>* started) {
  started->push_back(value);
  for (int i = 0; i < frames; ++i) co_yield nullptr;
}

TEST_F(ValueWatchTest, ObserveWithRoutineRunsOneRoutineAtATimeWithTheLatestValue) {
  struct Case {
    const char* name;
    std::vector<int> valuesWhileFirstRuns;  // set one per frame while the first routine runs
    std::vector<int> started;
  };
  // The first routine lasts four frames while the value moves in the first two. In case one the 2
  // is skipped and 3 runs next; in case two the value is back at 1 when the routine ends, so
  // nothing new starts.
  const Case cases[] = {
      {"A to B to C", {2, 3}, {1, 3}},
      {"A to B and back to A", {2, 1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int value = 1;
    std::vector<int> started;
    const engine::Coroutine handle = host_->StartCoroutine(ValueWatch::ObserveWithRoutine(
        [&value] { return value; },
        [&started](const int& v) { return RecordFor(4, v, &started); }));
    for (int next : c.valuesWhileFirstRuns) {
      value = next;
      Frames(1, 0.125);
    }
    // Twelve frames leave room for the rest of the first routine and a whole second one.
    Frames(12, 0.125);
    EXPECT_EQ(started, c.started);
    handle.Stop();
  }
}

TEST_F(ValueWatchTest, ObserveWithRoutineAcceptsAnEmptyRoutine) {
  int value = 1;
  std::vector<int> seen;
  host_->StartCoroutine(ValueWatch::ObserveWithRoutine([&value] { return value; },
                                                       [&seen](const int& v) {
                                                         seen.push_back(v);
                                                         // An enumerator without a body counts as finished at
                                                         // once, and the watch must carry on to report the 2.
                                                         return engine::IEnumerator();
                                                       }));
  Frames(2, 0.125);
  value = 2;
  Frames(3, 0.125);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace appweave
