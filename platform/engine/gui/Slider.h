#pragma once
// A canvas UI slider: a float value kept within [minValue, maxValue] (defaults 0 and 1, value 0).
// Setting the value clamps it first (below the minimum gives the minimum, else above the maximum
// gives the maximum) and notifies onValueChanged with the new value only when it changed. New
// limits clamp the current value again, with the same notification. Main thread only.

#include "platform/engine/gui/Selectable.h"
#include "platform/engine/gui/UiEvent.h"

// The canvas UI's controls live in their own namespace: the ui module has its own Slider (an
// element of a panel), and one program links both.
namespace engine::canvas {

class Slider : public Selectable {
 public:
  Slider() = default;
  Slider(const Slider& other) = default;

  float value() const { return value_; }
  void SetValue(float value) { Set(value, true); }
  // The same, without notifying (for code that shows a value it was given).
  void SetValueWithoutNotify(float value) { Set(value, false); }

  float minValue() const { return minValue_; }
  void SetMinValue(float value) {
    if (value == minValue_) return;
    minValue_ = value;
    Set(value_, true);
  }
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float value) {
    if (value == maxValue_) return;
    maxValue_ = value;
    Set(value_, true);
  }

  UiEvent<float>& onValueChanged() { return onValueChanged_; }

 private:
  void Set(float input, bool notify) {
    const float clamped = input < minValue_ ? minValue_ : (input > maxValue_ ? maxValue_ : input);
    if (clamped == value_) return;
    value_ = clamped;
    if (notify) onValueChanged_.Invoke(value_);
  }

  float value_ = 0.0f;
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  UiEvent<float> onValueChanged_;
};

}  // namespace engine::canvas
