#pragma once
// The engine's coroutine scheduler (internal to the engine layer): the running routines in start
// order, advanced by the player loop. Application code uses MonoBehaviour::StartCoroutine and
// the Coroutine handle instead. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/runtime/Coroutine.h"
#include "platform/engine/runtime/IEnumerator.h"

namespace engine {

class MonoBehaviour;

namespace internal {

struct CoroutineState {
  enum class Wait { None, Frame, Seconds, Realtime, Until, While, EndOfFrame, Handle, Custom };

  Ref<MonoBehaviour> host;
  // Outermost routine first; the last one is the routine being run.
  std::vector<IEnumerator> stack;
  Wait wait = Wait::None;
  int frame = 0;        // frame in which the wait began (EndOfFrame: the frame to resume at)
  double until = 0;     // Seconds / Realtime: the clock value to reach
  std::function<bool()> predicate;
  Coroutine awaited;
  std::shared_ptr<CustomYieldInstruction> custom;  // owned instruction, or
  CustomYieldInstruction* customRaw = nullptr;     // one owned by the routine
  bool finished = false;
  bool running = false;
};

class CoroutineScheduler {
 public:
  static CoroutineScheduler& Instance();

  // Makes a coroutine of routine on host and runs its first step.
  Coroutine Start(const Ref<MonoBehaviour>& host, IEnumerator routine);
  // Ends the coroutine (deferred to the end of its step when it is running).
  static void Stop(CoroutineState& state);
  // Stops every coroutine whose host is host (compared by address).
  void StopAllOf(const MonoBehaviour* host);
  // Stops the coroutine whose outermost routine is routine on host.
  void StopRoutineOf(const MonoBehaviour* host, const IEnumerator& routine);

  // Frame phases: resume those whose wait is over.
  void ResumeWaiting();
  void ResumeEndOfFrame();
  // Stops and drops everything.
  void Clear();

  size_t RunningCount() const;

 private:
  void Advance(CoroutineState& state);
  bool IsReady(CoroutineState& state, bool endOfFrame);
  void Purge();

  std::vector<std::shared_ptr<CoroutineState>> running_;
  bool inEndOfFrame_ = false;
};

}  // namespace internal
}  // namespace engine
