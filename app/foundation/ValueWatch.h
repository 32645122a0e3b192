#pragma once

// Watch routines: they follow a value by polling its getter once per frame and call back with the
// value at once and again after every change (WatchEquals decides what a change is). Making a
// routine reads and calls nothing; the getter is first called at the routine's first step, which
// runs when the caller starts it on a host with StartCoroutine. A watch never ends by itself: it
// lives as long as its coroutine.
//
// Changes are sampled, not queued: several changes between two tests give one callback with the
// value read after the change was seen; a change undone before the next test gives none.
// A missing getter, callback or factory fails at the first step (engine::NullReferenceException);
// a failing getter, callback or factory ends the watch. Main thread only.

#include <functional>
#include <type_traits>
#include <utility>

#include "app/foundation/ValueChangeWatcher.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class ValueWatch {
 public:
  ValueWatch() = delete;

  // Calls `callback(value)` with the value at the first step and after every change.
  template <typename T>
  static engine::IEnumerator Observe(std::function<T()> getter,
                                     std::function<void(const T&)> callback) {
    return ObserveRoutine<T>(std::move(getter), std::move(callback));
  }

  // The same, with the value type taken from the getter: Observe([&] { return x; }, [&](int v) {}).
  template <typename Getter, typename Callback>
  requires std::is_invocable_v<Getter&>
  static engine::IEnumerator Observe(Getter getter, Callback callback) {
    using T = std::decay_t<std::invoke_result_t<Getter&>>;
    return ObserveRoutine<T>(std::function<T()>(std::move(getter)),
                             std::function<void(const T&)>(std::move(callback)));
  }

  // Like Observe, but `factory(value)` returns a routine that runs to its end before the watch
  // goes on; the value for the next routine is the one seen after that end. A factory that
  // returns an empty routine costs one frame.
  template <typename T>
  static engine::IEnumerator ObserveWithRoutine(
      std::function<T()> getter, std::function<engine::IEnumerator(const T&)> factory) {
    return ObserveWithRoutineRoutine<T>(std::move(getter), std::move(factory));
  }

  template <typename Getter, typename Factory>
  requires std::is_invocable_v<Getter&>
  static engine::IEnumerator ObserveWithRoutine(Getter getter, Factory factory) {
    using T = std::decay_t<std::invoke_result_t<Getter&>>;
    return ObserveWithRoutineRoutine<T>(
        std::function<T()>(std::move(getter)),
        std::function<engine::IEnumerator(const T&)>(std::move(factory)));
  }

 private:
  template <typename T>
  static engine::IEnumerator ObserveRoutine(std::function<T()> getter,
                                            std::function<void(const T&)> callback) {
    ValueChangeWatcher<T> watcher(std::move(getter));
    if (!callback) throw engine::NullReferenceException("ValueWatch: the callback is missing");
    for (;;) {
      callback(watcher.LastValue());
      co_yield watcher.WaitForChange();
    }
  }

  template <typename T>
  static engine::IEnumerator ObserveWithRoutineRoutine(
      std::function<T()> getter, std::function<engine::IEnumerator(const T&)> factory) {
    ValueChangeWatcher<T> watcher(std::move(getter));
    if (!factory)
      throw engine::NullReferenceException("ValueWatch: the routine factory is missing");
    for (;;) {
      co_yield factory(watcher.LastValue());
      co_yield watcher.WaitForChange();
    }
  }
};

}  // namespace appweave
