/*
 * Builds coroutine routines and, in the Run operations, starts them on a host behaviour. Those
 * operations move their arguments into a routine and pass it to host->StartCoroutine; the others
 * return the routine for the caller to drive. Callables are taken by value, so they live in the
 * coroutine's own frame across its suspensions.
 */
#include "app/foundation/CoroutineUtil.h"

#include <utility>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSeconds.h"

namespace appweave {
namespace {

// Tested at each invocation and not at the start, so a delayed routine with an empty action waits
// out its delay before it throws.
void Invoke(const CoroutineUtil::Action& action) {
  if (!action) throw engine::NullReferenceException("CoroutineUtil: the action is missing");
  action();
}

engine::IEnumerator EveryFrameRoutine(CoroutineUtil::Action action) {
  for (;;) {
    Invoke(action);
    co_yield nullptr;
  }
}

engine::IEnumerator RepeatingRoutine(CoroutineUtil::Action action, float delaySeconds,
                                     float periodSeconds) {
  // A zero delay must skip the yield altogether, since even a zero wait suspends the routine; the
  // overload without a delay passes 0 so that its first invocation falls inside the starting step.
  if (delaySeconds > 0.0f) co_yield engine::WaitForSeconds{delaySeconds};
  for (;;) {
    Invoke(action);
    co_yield engine::WaitForSeconds{periodSeconds};
  }
}

engine::IEnumerator AfterDelayRoutine(CoroutineUtil::Action action, float seconds) {
  co_yield engine::WaitForSeconds{seconds};
  Invoke(action);
}

}  // namespace

engine::Coroutine CoroutineUtil::RunEveryFrame(const engine::Ref<engine::MonoBehaviour>& host,
                                               Action action) {
  return host->StartCoroutine(EveryFrameRoutine(std::move(action)));
}

engine::Coroutine CoroutineUtil::RunRepeating(const engine::Ref<engine::MonoBehaviour>& host,
                                              Action action, float seconds) {
  return host->StartCoroutine(RepeatingRoutine(std::move(action), 0.0f, seconds));
}

engine::Coroutine CoroutineUtil::RunRepeating(const engine::Ref<engine::MonoBehaviour>& host,
                                              Action action, float delaySeconds,
                                              float periodSeconds) {
  return host->StartCoroutine(RepeatingRoutine(std::move(action), delaySeconds, periodSeconds));
}

engine::Coroutine CoroutineUtil::RunAfterDelay(const engine::Ref<engine::MonoBehaviour>& host,
                                               Action action, float seconds) {
  return host->StartCoroutine(AfterDelayRoutine(std::move(action), seconds));
}

engine::IEnumerator CoroutineUtil::ProgressRoutine(ProgressCallback callback,
                                                   float durationSeconds) {
  const float start = engine::Time::time();
  const float duration = durationSeconds;
  for (;;) {
    const float elapsed = engine::Time::time() - start;
    if (!callback) throw engine::NullReferenceException("CoroutineUtil: the callback is missing");
    // Tested before the division, so a duration of 0 or less never reaches it. With a duration of
    // 2, a frame at 0.5 s reports 0.25 and one at 2.1 s reports exactly 1, not 1.05.
    if (elapsed >= duration) {
      callback(1.0f);
      co_return;
    }
    callback(elapsed / duration);
    co_yield nullptr;
  }
}

engine::Coroutine CoroutineUtil::RunProgress(const engine::Ref<engine::MonoBehaviour>& host,
                                             ProgressCallback callback, float durationSeconds) {
  return host->StartCoroutine(ProgressRoutine(std::move(callback), durationSeconds));
}

// The host is held by value because the body runs after this call has returned, when a reference
// might dangle.
engine::IEnumerator CoroutineUtil::WhenAll(engine::Ref<engine::MonoBehaviour> host,
                                           std::vector<engine::IEnumerator> routines) {
  std::vector<engine::Coroutine> handles;
  handles.reserve(routines.size());
  for (engine::IEnumerator& routine : routines) {
    handles.push_back(host->StartCoroutine(std::move(routine)));
  }
  // Every routine is already running by now, so waiting on the handles in order takes about as
  // long as the slowest one: 3 s and 1 s end after about 3 s, not 4.
  for (const engine::Coroutine& handle : handles) co_yield handle;
}

engine::IEnumerator CoroutineUtil::Sequence(std::vector<engine::YieldItem> items) {
  for (engine::YieldItem& item : items) co_yield std::move(item);
}

engine::IEnumerator CoroutineUtil::YieldOnce(engine::YieldItem item) { co_yield std::move(item); }

engine::IEnumerator CoroutineUtil::FromAction(Action action) {
  Invoke(action);
  // This statement is what makes the function a coroutine; without it the action would run at the
  // call and not at the routine's first step.
  co_return;
}

}  // namespace appweave
