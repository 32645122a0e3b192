#pragma once

// Small tools for engine coroutines. The Run... operations start their routine on the host
// behaviour (its first step runs inside the call) and return the engine's handle, with which the
// caller can stop it; the others build a routine and return it unstarted, for the caller to start
// on a host or to yield from its own routine.
//
// A missing host makes a Run... operation throw engine::NullReferenceException and start nothing.
// A missing action or callback is found only when the routine would invoke it: that step throws
// engine::NullReferenceException and the engine ends the routine. Main thread only.

#include <functional>
#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class CoroutineUtil {
 public:
  using Action = std::function<void()>;
  using ProgressCallback = std::function<void(float)>;

  CoroutineUtil() = delete;

  // Every step: invoke the action, then wait one frame. Never ends by itself; the action has run
  // once when this returns.
  static engine::Coroutine RunEveryFrame(const engine::Ref<engine::MonoBehaviour>& host,
                                         Action action);

  // Every step: invoke the action, then wait `seconds` of game time. Never ends by itself.
  static engine::Coroutine RunRepeating(const engine::Ref<engine::MonoBehaviour>& host,
                                        Action action, float seconds);
  // Waits `delaySeconds` of game time first (none when <= 0), then as above with
  // `periodSeconds` between invocations.
  static engine::Coroutine RunRepeating(const engine::Ref<engine::MonoBehaviour>& host,
                                        Action action, float delaySeconds, float periodSeconds);

  // Waits `seconds` of game time, then invokes the action once and ends. Even with 0 seconds the
  // action runs in a later frame, never inside this call.
  static engine::Coroutine RunAfterDelay(const engine::Ref<engine::MonoBehaviour>& host,
                                         Action action, float seconds);

  // Unstarted routine reporting normalised progress on the game clock: its clock starts at its
  // first step, which reports 0; each frame it reports elapsed / duration, in [0, 1); once
  // elapsed >= duration it reports exactly 1 and ends. A duration <= 0 reports only 1.
  static engine::IEnumerator ProgressRoutine(ProgressCallback callback, float durationSeconds);

  // Starts ProgressRoutine on the host.
  static engine::Coroutine RunProgress(const engine::Ref<engine::MonoBehaviour>& host,
                                       ProgressCallback callback, float durationSeconds);

  // Unstarted routine: at its first step starts every routine on the host, in order, then waits
  // until each has finished. The routines run interleaved; an empty list ends at the first step.
  static engine::IEnumerator WhenAll(engine::Ref<engine::MonoBehaviour> host,
                                     std::vector<engine::IEnumerator> routines);

  // Unstarted routine yielding the items one after another (a routine item runs to its end before
  // the next item; a null item waits one frame), then ending.
  static engine::IEnumerator Sequence(std::vector<engine::YieldItem> items);

  // Unstarted routine yielding the item once, then ending.
  static engine::IEnumerator YieldOnce(engine::YieldItem item);

  // Unstarted routine that invokes the action at its first step and ends without yielding.
  static engine::IEnumerator FromAction(Action action);
};

}  // namespace appweave
