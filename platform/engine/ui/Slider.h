#pragma once
// A horizontal slider over [lowValue, highValue]: the value is clamped to the range (either
// order), pressing and dragging sets it from the pointer's x. The track (slider__track) holds a
// rail (slider__rail), the filled part up to the value (slider__fill) and the thumb
// (slider__thumb) placed at the value's fraction of the track; sheets give them their look.

#include <algorithm>

#include "platform/engine/ui/BaseField.h"

namespace engine {

class Slider : public BaseField<float> {
 public:
  Slider();
  Slider(float low, float high) : Slider() {
    lowValue_ = low;
    highValue_ = high;
    PlaceThumb();
  }
  std::string_view typeName() const override { return "Slider"; }
  float lowValue() const { return lowValue_; }
  float highValue() const { return highValue_; }
  // New bounds; the value is clamped into them without notification.
  void SetLowValue(float v);
  void SetHighValue(float v);
  VisualElement& dragContainer() { return *track_; }
  VisualElement& thumb() { return *thumb_; }
  VisualElement& fill() { return *fill_; }
  // Where the value lies between the bounds: 0 at lowValue, 1 at highValue (0 when they meet).
  float Fraction() const;

 protected:
  float Coerce(float v) const override;
  void OnValueChanged() override;

 private:
  void SetFromPointer(float panelX, float panelY);
  float lowValue_ = 0;
  float highValue_ = 10;
  void PlaceThumb();
  VisualElement* track_ = nullptr;
  VisualElement* fill_ = nullptr;
  VisualElement* thumb_ = nullptr;
  bool dragging_ = false;
};

}  // namespace engine
