/*
 * Builds a track with rail, fill and thumb inside it and keeps them in step with a float value.
 * The pointer callbacks sit on the track and pass positions to SetFromPointer, which sets the
 * value through the base field; OnValueChanged then places the parts again from Fraction. The
 * bounds may run in either direction, and the sums here hold for both.
 */
#include "platform/engine/ui/Slider.h"

#include <cmath>

namespace engine {

Slider::Slider() {
  auto track = std::make_shared<VisualElement>();
  track->AddToClassList("slider__track");
  track->style().SetNumber(StyleProperty::FlexGrow, 1);
  track->style().SetLength(StyleProperty::MinHeight, Length::Pixels(10));
  track_ = track.get();
  // Rail, fill and thumb only show the value; the track under them takes the pointer.
  const auto part = [this](const char* className) {
    auto e = std::make_shared<VisualElement>();
    e->AddToClassList(className);
    e->pickingMode = PickingMode::Ignore;
    e->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
    VisualElement* raw = e.get();
    track_->HierarchyAdd(std::move(e));
    return raw;
  };
  part("slider__rail");
  fill_ = part("slider__fill");
  thumb_ = part("slider__thumb");
  HierarchyAdd(std::move(track));
  PlaceThumb();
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

// std::clamp needs ordered bounds, so they are sorted first. NaN or infinity falls back to the
// present value.
float Slider::Coerce(float v) const {
  if (!std::isfinite(v)) return value();
  const float lo = std::min(lowValue_, highValue_), hi = std::max(lowValue_, highValue_);
  return std::clamp(v, lo, hi);
}

float Slider::Fraction() const {
  const float span = highValue_ - lowValue_;
  // Equal bounds would divide by zero. A reversed range needs no special case: from 10 to 0, value
  // 7.5 gives -2.5 / -10 = 0.25.
  if (span == 0 || !std::isfinite(span)) return 0.0f;
  return std::clamp((value() - lowValue_) / span, 0.0f, 1.0f);
}

void Slider::OnValueChanged() {
  PlaceThumb();
  BaseField<float>::OnValueChanged();
}

void Slider::PlaceThumb() {
  if (thumb_ == nullptr) return;  // values set while the parts are being built
  const float percent = Fraction() * 100.0f;
  thumb_->style().SetLength(StyleProperty::Left, Length::Percent(percent));
  fill_->style().SetLength(StyleProperty::Left, Length::Pixels(0));
  fill_->style().SetLength(StyleProperty::Width, Length::Percent(percent));
}

void Slider::SetLowValue(float v) {
  // The bound is stored before the value is set again, since Coerce clamps to the stored bounds.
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
  // The inverse of Fraction: x 50 on a track 200 wide gives 0.25, which is 7.5 for bounds 10 to 0.
  // A track without width gives lowValue_.
  const float t = width > 0 ? std::clamp(local.x / width, 0.0f, 1.0f) : 0.0f;
  SetValue(lowValue_ + (highValue_ - lowValue_) * t);
}

}  // namespace engine
