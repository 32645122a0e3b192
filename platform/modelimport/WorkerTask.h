#pragma once
// Work off the main thread, with a time-out: Start runs a function on a worker thread of its own
// at once; the main thread yields the task (a custom yield instruction) and then takes the
// result. The wait ends when the function has returned or thrown, or when the time-out (real
// time) has passed; a function still running then is left to finish on its own and its result
// is dropped (model readers cannot be interrupted).
//
// The worker holds only the task's shared part, guarded by its own lock, so a task given up
// after a time-out costs nothing more once the worker ends. Everything the function touches must
// be its own: it runs on another thread and must make no engine object.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/engine/base/CustomYieldInstruction.h"

namespace engine {

template <class T>
class WorkerTask : public CustomYieldInstruction {
 public:
  // Starts work on a new thread. An exception from work becomes the task's error text.
  static std::shared_ptr<WorkerTask> Start(std::function<T()> work, std::chrono::milliseconds timeout) {
    auto task = std::shared_ptr<WorkerTask>(new WorkerTask(timeout));
    std::thread([shared = task->shared_, work = std::move(work)] {
      std::optional<T> value;
      std::string error;
      try {
        value.emplace(work());
      } catch (const std::exception& e) {
        error = e.what();
      } catch (...) {
        error = "unknown failure";
      }
      {
        const std::lock_guard lock(shared->mutex);
        shared->value = std::move(value);
        shared->error = std::move(error);
        shared->finished = true;
      }
      shared->finishedSignal.notify_all();
    }).detach();
    return task;
  }

  // Main thread: true while the work runs and the time-out has not passed.
  bool keepWaiting() override {
    const std::lock_guard lock(shared_->mutex);
    return !shared_->finished && std::chrono::steady_clock::now() < deadline_;
  }
  bool Finished() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->finished;
  }
  // After the wait: the value, once (later calls give none); none after an error or time-out.
  std::optional<T> TakeValue() {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->finished) return std::nullopt;
    std::optional<T> value = std::move(shared_->value);
    shared_->value.reset();
    return value;
  }
  // After the wait: the work's error, or the time-out's; empty after success.
  std::string Error() const {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->finished) return "no result within " + std::to_string(timeout_.count()) + " ms";
    return shared_->error;
  }
  // Blocks until the work finishes or the time-out passes (tools and tests without a frame loop).
  void Wait() {
    std::unique_lock lock(shared_->mutex);
    shared_->finishedSignal.wait_until(lock, deadline_, [&] { return shared_->finished; });
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::optional<T> value;
    std::string error;
  };

  explicit WorkerTask(std::chrono::milliseconds timeout)
      : shared_(std::make_shared<Shared>()), deadline_(std::chrono::steady_clock::now() + timeout), timeout_(timeout) {}

  std::shared_ptr<Shared> shared_;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds timeout_;
};

}  // namespace engine
