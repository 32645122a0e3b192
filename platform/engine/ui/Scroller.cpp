#include "platform/engine/ui/Scroller.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kThicknessPixels = 10.0f;
}  // namespace

Scroller::Scroller(ScrollerDirection direction) : direction_(direction) {
  const bool vertical = direction == ScrollerDirection::Vertical;
  AddToClassList(kClass);
  AddToClassList(vertical ? kVerticalClass : kHorizontalClass);
  // Along the view's far edge, over its viewport (never taking room from the content).
  style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
  style().SetLength(StyleProperty::Right, Length::Pixels(0));
  style().SetLength(StyleProperty::Bottom, Length::Pixels(0));
  style().SetLength(vertical ? StyleProperty::Top : StyleProperty::Left, Length::Pixels(0));
  style().SetLength(vertical ? StyleProperty::Width : StyleProperty::Height, Length::Pixels(kThicknessPixels));
  RegisterCallback<PointerDownEvent>([this](PointerDownEvent& e) {
    if (e.button != 0 || !enabledInHierarchy()) return;
    dragging_ = true;
    CapturePointer(e.pointerId);
    SetFromPointer(e.position);
  });
  RegisterCallback<PointerMoveEvent>([this](PointerMoveEvent& e) {
    if (dragging_) SetFromPointer(e.position);
  });
  RegisterCallback<PointerUpEvent>([this](PointerUpEvent& e) {
    if (!dragging_) return;
    dragging_ = false;
    ReleasePointer(e.pointerId);
  });
  RegisterCallback<PointerCaptureOutEvent>([this](PointerCaptureOutEvent&) { dragging_ = false; });
}

float Scroller::Clamp(float v) const { return std::clamp(v, 0.0f, std::max(0.0f, highValue_)); }

void Scroller::SetValue(float v) {
  if (!std::isfinite(v)) return;
  v = Clamp(v);
  if (v == value_) return;
  const float old = value_;
  value_ = v;
  auto event = ChangeEvent<float>::GetPooled();
  event->previousValue = old;
  event->newValue = value_;
  SendEvent(*event);
}

void Scroller::SetHighValue(float v) {
  highValue_ = std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
  value_ = Clamp(value_);
}

void Scroller::SetFromPointer(Vector2 panelPoint) {
  const Vector2 local = WorldToLocal(panelPoint);
  const bool vertical = direction_ == ScrollerDirection::Vertical;
  const float length = vertical ? layout().height : layout().width;
  const float along = vertical ? local.y : local.x;
  const float t = length > 0 ? std::clamp(along / length, 0.0f, 1.0f) : 0.0f;
  SetValue(t * highValue_);
}

}  // namespace engine
