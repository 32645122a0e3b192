#pragma once

// Easing and duration of one tween. Shared by reference: a tween keeps the settings object it was
// given, reads the duration once at its first step and calls the current easing at every step.

#include <functional>
#include <memory>

#include "app/foundation/Easing.h"

namespace appweave {

struct TweenSettings {
  // Maps the normalised elapsed time to the interpolation fraction.
  std::function<float(float)> Easing = &appweave::Easing::SineInOut;
  // Seconds of game time.
  float Duration = 0.4f;

  static std::shared_ptr<TweenSettings> Make(std::function<float(float)> easing, float duration) {
    auto settings = std::make_shared<TweenSettings>();
    settings->Easing = std::move(easing);
    settings->Duration = duration;
    return settings;
  }
};

}  // namespace appweave
