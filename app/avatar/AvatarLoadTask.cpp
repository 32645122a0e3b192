/*
 * Runs a loader routine step by step and stores its one outcome, a result or an exception. Start
 * and keepWaiting both go through Advance, which first polls the instruction the routine last
 * yielded and resumes the routine once that has finished. The routine ends the task by calling
 * SetResult on it.
 */
#include "app/avatar/AvatarLoadTask.h"

#include <stdexcept>
#include <thread>
#include <variant>

#include "app/foundation/Errors.h"

namespace appweave {

std::shared_ptr<AvatarLoadTask> AvatarLoadTask::Start(const Routine& routine) {
  auto task = std::make_shared<AvatarLoadTask>();
  // The task keeps the enumerator but not the function object, so a routine must hold its own
  // copies of what it needs after Start.
  task->routine_ = routine(*task);
  task->Advance();
  return task;
}

std::shared_ptr<AvatarLoadTask> AvatarLoadTask::Completed(AvatarLoadResult result) {
  auto task = std::make_shared<AvatarLoadTask>();
  task->SetResult(std::move(result));
  return task;
}

bool AvatarLoadTask::keepWaiting() {
  if (!done_) Advance();
  return !done_;
}

const AvatarLoadResult& AvatarLoadTask::Result() const {
  if (exception_) std::rethrow_exception(exception_);
  if (!done_) throw InvalidOperationError("avatar load: the result is not there yet");
  return result_;
}

void AvatarLoadTask::SetResult(AvatarLoadResult result) {
  result_ = std::move(result);
  done_ = true;
}

void AvatarLoadTask::SetException(std::exception_ptr exception) {
  exception_ = std::move(exception);
  done_ = true;
}

void AvatarLoadTask::Advance() {
  if (waitingOn_ && waitingOn_->keepWaiting()) return;
  waitingOn_.reset();
  bool more = false;
  try {
    more = routine_.MoveNext();
  } catch (...) {
    SetException(std::current_exception());
    return;
  }
  // SetResult may have run inside MoveNext, so done_ is tested before a finished routine is
  // treated as one that gave no result.
  if (done_) return;
  if (!more) {
    SetException(std::make_exception_ptr(InvalidOperationError("avatar load: the loader ended without a result")));
    return;
  }
  const auto& item = routine_.Current().value();
  if (const auto* wait = std::get_if<std::shared_ptr<engine::CustomYieldInstruction>>(&item)) waitingOn_ = *wait;
}

bool AvatarLoadTask::DriveToCompletion(std::chrono::milliseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  while (!done_ && std::chrono::steady_clock::now() < deadline) {
    Advance();
    if (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done_;
}

}  // namespace appweave
