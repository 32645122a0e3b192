// What the framework uses of the pages library's UI-scale component (the pages library implements it):
// the scale factor of the UI document's panel settings, and setting it. Main thread only.
#pragma once

#include <string_view>

#include "platform/engine/core/MonoBehaviour.h"

namespace appweave::ui {

class UiScaleSetting : public engine::MonoBehaviour {
 public:
  static constexpr float kMinScale = 0.5f;
  static constexpr float kMaxScale = 2.0f;
  // The current scale factor.
  virtual float Get() const = 0;
  // Rounds factor to one decimal (halves to even), clamps it to [kMinScale, kMaxScale], stores and
  // applies it, and keeps source (which control asked).
  virtual void SetAndKeep(std::string_view source, float factor) = 0;
};

}  // namespace appweave::ui
