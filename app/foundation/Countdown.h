#pragma once

// A two-float timer on the engine's game clock (engine::Time::time(), seconds). A value type:
// copies are independent. Restart is also how a countdown is made. Main thread only.

#include "platform/engine/base/Time.h"

namespace appweave {

struct Countdown {
  float Start = 0.0f;     // game time at which the countdown began, less the time given as elapsed
  float Duration = 0.0f;  // seconds

  // Begins (again) with `durationSeconds`, as if `alreadyElapsedSeconds` had passed already.
  void Restart(float durationSeconds, float alreadyElapsedSeconds = 0.0f) {
    Start = engine::Time::time() - alreadyElapsedSeconds;
    Duration = durationSeconds;
  }
  // Seconds since Start; not clamped.
  float Elapsed() const { return engine::Time::time() - Start; }
  // Elapsed / Duration; not clamped, so it exceeds 1 once the duration is over.
  float Progress() const { return (engine::Time::time() - Start) / Duration; }
  // True from the moment the elapsed time equals the duration.
  bool IsElapsed() const { return engine::Time::time() - Start >= Duration; }
};

}  // namespace appweave
