#pragma once
// The progress of an operation that completes over later frames (an asynchronous scene load): a
// routine waits for it by yielding it; other code polls isDone and progress. Shared between the
// engine, which advances it, and its callers. Main thread only.

#include "platform/engine/base/CustomYieldInstruction.h"

namespace engine {

class AsyncOperation : public CustomYieldInstruction {
 public:
  bool isDone() const { return done_; }
  // 0 when requested, 0.9 once the work is staged, 1 when done.
  float progress() const { return progress_; }
  bool keepWaiting() override { return !done_; }

  // The engine's side.
  void SetProgress(float progress) { progress_ = progress; }
  void Complete() {
    progress_ = 1.0f;
    done_ = true;
  }

 private:
  float progress_ = 0.0f;
  bool done_ = false;
};

}  // namespace engine
