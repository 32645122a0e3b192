// `AvatarLoadTask`: the awaitable answer of every avatar loader: one triple (ok, root game object
// or none, error text or none), or an exception when the load failed unexpectedly.
//
// A loader is written as a routine that yields nothing (wait one frame) or a custom yield
// instruction (a worker's task) and completes the task with SetResult. Start runs the routine's
// first step at once; afterwards each keepWaiting call (the coroutine scheduler asks once a frame
// on the main thread when a routine yields the task) advances it when what it waits for is done.
// An exception thrown by the routine faults the task. Code without a frame loop (tools, tests)
// drives it with DriveToCompletion. Main thread only.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/base/CustomYieldInstruction.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

struct AvatarLoadResult {
  bool ok = false;
  engine::Ref<engine::GameObject> root;  // set with ok
  std::string error;                     // set without ok
};

class AvatarLoadTask : public engine::CustomYieldInstruction {
 public:
  // The routine receives the task it completes; the task owns the routine.
  using Routine = std::function<engine::IEnumerator(AvatarLoadTask& task)>;

  static std::shared_ptr<AvatarLoadTask> Start(const Routine& routine);
  static std::shared_ptr<AvatarLoadTask> Completed(AvatarLoadResult result);

  bool keepWaiting() override;

  bool IsDone() const { return done_; }
  bool IsFaulted() const { return exception_ != nullptr; }
  // The result; a faulted task rethrows its exception; a task not yet done throws
  // InvalidOperationError.
  const AvatarLoadResult& Result() const;
  std::exception_ptr Exception() const { return exception_; }

  void SetResult(AvatarLoadResult result);
  void SetException(std::exception_ptr exception);

  // Advances the task until it is done or the budget (real time) has passed, pausing 1 ms
  // between steps; returns whether it is done.
  bool DriveToCompletion(std::chrono::milliseconds budget);

 private:
  void Advance();

  engine::IEnumerator routine_;
  std::shared_ptr<engine::CustomYieldInstruction> waitingOn_;
  bool done_ = false;
  AvatarLoadResult result_;
  std::exception_ptr exception_;
};

}  // namespace appweave
