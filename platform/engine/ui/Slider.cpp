#include "platform/engine/ui/Slider.h"

#include <cmath>

namespace engine {

Slider::Slider() {
  auto track = std::make_shared<VisualElement>();
  track->AddToClassList("slider__track");
  track->style().SetNumber(StyleProperty::FlexGrow, 1);
  track->style().SetLength(StyleProperty::MinHeight, Length::Pixels(10));
  track_ = track.get();
  HierarchyAdd(std::move(track));
  track_->RegisterCallback<PointerDownEvent>([this](PointerDownEvent& e) {
    if (e.button != 0 || !enabledInHierarchy()) return;
    dragging_ = true;
    track_->CapturePointer(e.pointerId);
    SetFromPointer(e.position.x, e.position.y);
  });
  track_->RegisterCallback<PointerMoveEvent>([this](PointerMoveEvent& e) {
    if (dragging_) SetFromPointer(e.position.x, e.position.y);
  });
  track_->RegisterCallback<PointerUpEvent>([this](PointerUpEvent& e) {
    if (!dragging_) return;
    dragging_ = false;
    track_->ReleasePointer(e.pointerId);
  });
  track_->RegisterCallback<PointerCaptureOutEvent>([this](PointerCaptureOutEvent&) { dragging_ = false; });
}

float Slider::Coerce(float v) const {
  if (!std::isfinite(v)) return value();
  const float lo = std::min(lowValue_, highValue_), hi = std::max(lowValue_, highValue_);
  return std::clamp(v, lo, hi);
}

void Slider::SetLowValue(float v) {
  lowValue_ = v;
  SetValueWithoutNotify(value());
}

void Slider::SetHighValue(float v) {
  highValue_ = v;
  SetValueWithoutNotify(value());
}

void Slider::SetFromPointer(float panelX, float panelY) {
  const Vector2 local = track_->WorldToLocal(Vector2(panelX, panelY));
  const float width = track_->layout().width;
  const float t = width > 0 ? std::clamp(local.x / width, 0.0f, 1.0f) : 0.0f;
  SetValue(lowValue_ + (highValue_ - lowValue_) * t);
}

}  // namespace engine
