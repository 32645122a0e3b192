#pragma once

// Keeps a getter and the value it returned last, tells whether the value has changed since, and
// gives a routine that waits for the next change and takes the new value. Changes are decided by
// WatchEquals (exact, typed equality). Main thread only.

#include <functional>
#include <utility>

#include "app/foundation/WatchEquality.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

template <typename T>
class ValueChangeWatcher {
 public:
  using Getter = std::function<T()>;

  // Stores the getter, then calls it once and keeps the result as LastValue.
  // Throws engine::NullReferenceException for a missing getter.
  explicit ValueChangeWatcher(Getter getter) : getter_(std::move(getter)) {
    if (!getter_) throw engine::NullReferenceException("ValueChangeWatcher: the getter is missing");
    lastValue_ = getter_();
  }

  const Getter& GetGetter() const { return getter_; }

  // The value seen last; reading it does not call the getter.
  const T& LastValue() const { return lastValue_; }

  // Calls the getter once; true when its value differs from LastValue. Stores nothing, so a
  // change stays reported until a change-wait takes the new value.
  bool HasChanged() const { return !WatchEquals(getter_(), lastValue_); }

  // A new, unstarted change-wait routine: it waits (testing HasChanged once per frame, from the
  // next frame on) until the value has changed, then calls the getter once more and stores that
  // value as LastValue. The watcher must outlive the routine.
  engine::IEnumerator WaitForChange() { return WaitRoutine(this); }

 private:
  static engine::IEnumerator WaitRoutine(ValueChangeWatcher* self) {
    // A named wait: a lambda temporary inside a co_yield expression is destroyed twice by
    // GCC 12 when its captures have destructors.
    const engine::WaitUntil changed{[self] { return self->HasChanged(); }};
    co_yield changed;
    self->lastValue_ = self->getter_();
  }

  Getter getter_;
  T lastValue_{};
};

}  // namespace appweave
