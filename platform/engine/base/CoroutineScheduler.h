#pragma once
// The engine's coroutine scheduler (internal to the engine layer): the running routines in start
// order, advanced by the player loop. Application code uses MonoBehaviour::StartCoroutine and
// the Coroutine handle instead. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/CoroutineHost.h"
#include "platform/engine/base/IEnumerator.h"

namespace engine {

namespace internal {

struct CoroutineState {
  enum class Wait { None, Frame, Seconds, Realtime, Until, While, EndOfFrame, Handle, Custom };

  std::shared_ptr<const ICoroutineHost> host;  // keeps the host alive while the routine may run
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
  Coroutine Start(std::shared_ptr<const ICoroutineHost> host, IEnumerator routine);
  // Ends the coroutine (deferred to the end of its step when it is running).
  static void Stop(CoroutineState& state);
  // Stops every coroutine whose host is host (compared by address).
  void StopAllOf(const ICoroutineHost* host);
  // Stops the coroutine whose outermost routine is routine on host.
  void StopRoutineOf(const ICoroutineHost* host, const IEnumerator& routine);

  // Frame phases: resume those whose wait is over.
  void ResumeWaiting();
  void ResumeEndOfFrame();
  // Stops and drops everything.
  void Clear();
  // Set by the player loop while a frame runs: a WaitForEndOfFrame yielded inside a frame waits
  // for that frame's end, outside one for the next frame's.
  void SetFrameRunning(bool running) { frameRunning_ = running; }

  size_t RunningCount() const;

 private:
  void Advance(CoroutineState& state);
  bool IsReady(CoroutineState& state, bool endOfFrame);
  void Purge();

  // Resumes, in start order, the routines that were running when the phase began; routines
  // started during the phase are appended and wait for a later one.
  void ResumePhase(bool endOfFrame);

  // In start order. Entries are only removed by Purge, never while a phase walks the list, so a
  // phase can walk it by index without a per-frame copy.
  std::vector<std::shared_ptr<CoroutineState>> running_;
  int walking_ = 0;  // phases (or stop-alls) currently walking running_
  bool inEndOfFrame_ = false;
  bool frameRunning_ = false;
};

}  // namespace internal
}  // namespace engine
