/*
 * Checks how a coroutine waits on a result object that other code fills in later. A routine yields
 * the shared result and is resumed in a frame after it is done; CompleteFrom waits in the same way
 * to turn one result into another through a converter. The tests run frames by hand, so a result
 * set between two calls is noticed when the next frame runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/foundation/AsyncResult.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/foundation/EngineTestSupport.h"

namespace appweave {
namespace {

using AsyncResultTest = test_support::EngineTest;

// The routine holds its own shared_ptr across the suspension, but resumedWith is a raw pointer, so
// its target must outlive the routine.
engine::IEnumerator WaitFor(std::shared_ptr<AsyncResult<int>> result, int* resumedWith) {
  co_yield result;
  *resumedWith = result->Value();
}

TEST_F(AsyncResultTest, HoldsAWaitingRoutineUntilTheResultIsSet) {
  auto result = std::make_shared<AsyncResult<int>>();
  EXPECT_FALSE(result->IsDone());
  EXPECT_EQ(result->Value(), 0);
  // Starts at -1 because an unset result already reads as 0, so a routine resumed too early would
  // still show.
  int resumedWith = -1;
  const engine::Coroutine handle = host_->StartCoroutine(WaitFor(result, &resumedWith));
  Frames(5, 0.1);
  EXPECT_EQ(resumedWith, -1);
  EXPECT_FALSE(handle.IsFinished());

  result->SetResult(4);
  result->SetResult(9);  // a second call replaces the value; the result stays done
  EXPECT_TRUE(result->IsDone());
  Frames(1, 0.1);
  EXPECT_EQ(resumedWith, 9);
  EXPECT_TRUE(handle.IsFinished());

  EXPECT_TRUE(AsyncResult<std::string>::Completed("ready")->IsDone());
  EXPECT_EQ(AsyncResult<std::string>::Completed("ready")->Value(), "ready");
}

TEST_F(AsyncResultTest, CompleteFromConvertsOnceTheSourceIsDone) {
  auto source = std::make_shared<AsyncResult<int>>();
  auto target = std::make_shared<AsyncResult<std::string>>();
  host_->StartCoroutine(AsyncResult<std::string>::CompleteFrom<int>(
      target, source, [](const int& v) { return "#" + std::to_string(v); }));
  Frames(3, 0.1);
  EXPECT_FALSE(target->IsDone());
  source->SetResult(12);
  Frames(1, 0.1);
  ASSERT_TRUE(target->IsDone());
  EXPECT_EQ(target->Value(), "#12");
}

TEST_F(AsyncResultTest, CompleteFromWithAMissingPieceFailsBeforeStoringAnything) {
  // Must exist before the routines start: their failures surface as logged exceptions, not as
  // throws out of StartCoroutine.
  engine::LogCapture log;
  auto source = AsyncResult<int>::Completed(1);
  auto target = std::make_shared<AsyncResult<int>>();
  const engine::Coroutine noConverter =
      host_->StartCoroutine(AsyncResult<int>::CompleteFrom<int>(target, source, nullptr));
  const engine::Coroutine noSource = host_->StartCoroutine(
      AsyncResult<int>::CompleteFrom<int>(target, nullptr, [](const int& v) { return v; }));
  Frames(3, 0.1);
  EXPECT_TRUE(noConverter.IsFinished());
  EXPECT_TRUE(noSource.IsFinished());
  EXPECT_FALSE(target->IsDone());
  EXPECT_GE(log.Count(engine::LogType::Exception), 2u);
}

}  // namespace
}  // namespace appweave
