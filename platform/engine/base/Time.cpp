#include "platform/engine/base/Time.h"

namespace engine {

void Time::SetTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0; }

void Time::BeginFrame(double unscaledDelta, double realDelta) {
  unscaledDeltaTime_ = unscaledDelta;
  // The scaled delta is rounded to float like the engine's, so that summing deltaTime frame by
  // frame gives the same time as Time.time when callers do that.
  deltaTime_ = static_cast<double>(static_cast<float>(unscaledDelta * timeScale_));
  unscaledTime_ += unscaledDelta;
  time_ += deltaTime_;
  realtime_ += realDelta;
  ++frameCount_;
}

void Time::Reset() {
  time_ = 0;
  unscaledTime_ = 0;
  deltaTime_ = 0;
  unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  realtime_ = 0;
  frameCount_ = 0;
  fixedDeltaTime_ = 0.02f;
}

}  // namespace engine
