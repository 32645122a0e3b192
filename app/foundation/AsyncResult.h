#pragma once

// Awaitable result of an operation that a coroutine started: returned at once, completed later by
// SetResult. A routine waits for it by yielding it (it keeps the routine waiting until done);
// other code polls IsDone. Shared between the operation and its caller as a std::shared_ptr.
//
// There is no failed or cancelled state: an operation tells failure through the value it stores.
// Main thread only; holds no lock.

#include <functional>
#include <memory>
#include <utility>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/CustomYieldInstruction.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

template <typename T>
class AsyncResult : public engine::CustomYieldInstruction {
 public:
  // Not done; the value is T's default.
  AsyncResult() = default;

  // A result that is already completed with `value`.
  static std::shared_ptr<AsyncResult> Completed(T value) {
    auto result = std::make_shared<AsyncResult>();
    result->SetResult(std::move(value));
    return result;
  }

  // Stores the value, then marks the result done. A second call replaces the value; the result
  // stays done.
  void SetResult(T value) {
    value_ = std::move(value);
    isDone_ = true;
  }

  // The stored value; T's default before completion.
  const T& Value() const { return value_; }
  // False until the first SetResult, true from then on.
  bool IsDone() const { return isDone_; }

  bool keepWaiting() override { return !isDone_; }

  // A routine, not started, of two steps: it yields `source` (waiting until it is done), then
  // completes `target` with convert(source's value). A missing target, source or converter fails
  // with engine::NullReferenceException at the second step, before anything is stored.
  template <typename S>
  static engine::IEnumerator CompleteFrom(std::shared_ptr<AsyncResult> target,
                                          std::shared_ptr<AsyncResult<S>> source,
                                          std::function<T(const S&)> convert) {
    if (source) {
      co_yield source;
    } else {
      co_yield nullptr;
    }
    if (!target || !source || !convert) {
      throw engine::NullReferenceException(
          "AsyncResult::CompleteFrom: missing target, source or converter");
    }
    target->SetResult(convert(source->Value()));
  }

 private:
  T value_{};
  bool isDone_ = false;
};

}  // namespace appweave
