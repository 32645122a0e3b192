#pragma once
// A horizontal slider over [lowValue, highValue]: the value is clamped to the range (either
// order), pressing and dragging sets it from the pointer's x.

#include <algorithm>

#include "platform/engine/ui/BaseField.h"

namespace engine {

class Slider : public BaseField<float> {
 public:
  Slider();
  Slider(float low, float high) : Slider() {
    lowValue_ = low;
    highValue_ = high;
  }
  std::string_view typeName() const override { return "Slider"; }
  float lowValue() const { return lowValue_; }
  float highValue() const { return highValue_; }
  // New bounds; the value is clamped into them without notification.
  void SetLowValue(float v);
  void SetHighValue(float v);
  VisualElement& dragContainer() { return *track_; }

 protected:
  float Coerce(float v) const override;

 private:
  void SetFromPointer(float panelX, float panelY);
  float lowValue_ = 0;
  float highValue_ = 10;
  VisualElement* track_ = nullptr;
  bool dragging_ = false;
};

}  // namespace engine
