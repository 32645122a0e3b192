/*
 * Turns pointer input on a bar into a value from 0 to highValue_ and shows it as the place of a
 * thumb child. Press and drag go through SetFromPointer to SetValue, which clamps, moves the thumb
 * and then sends the change event; new ranges and view fractions move the thumb without one.
 * PlaceThumb alone turns value, range and fraction into styles, so a change to these fields must
 * be followed by a call to it.
 */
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
  // This third pin stretches the bar along its direction, so the thickness is the one size it
  // needs.
  style().SetLength(vertical ? StyleProperty::Top : StyleProperty::Left, Length::Pixels(0));
  style().SetLength(vertical ? StyleProperty::Width : StyleProperty::Height, Length::Pixels(kThicknessPixels));
  // The thumb lies across the bar's whole thickness; its place and length along it are percents
  // of the bar, so it follows the bar's size without a layout pass of its own. A press on it is
  // the bar's.
  auto thumb = std::make_shared<VisualElement>();
  thumb->AddToClassList(kThumbClass);
  thumb->pickingMode = PickingMode::Ignore;
  thumb->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
  thumb->style().SetLength(vertical ? StyleProperty::Left : StyleProperty::Top, Length::Pixels(0));
  thumb->style().SetLength(vertical ? StyleProperty::Right : StyleProperty::Bottom, Length::Pixels(0));
  // thumb_ owns nothing; it is read before the shared pointer is moved away.
  thumb_ = thumb.get();
  HierarchyAdd(std::move(thumb));
  PlaceThumb();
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
    // Cleared before the release, so a capture-out raised by it finds the drag over.
    dragging_ = false;
    ReleasePointer(e.pointerId);
  });
  RegisterCallback<PointerCaptureOutEvent>([this](PointerCaptureOutEvent&) { dragging_ = false; });
}

// The inner max keeps the upper bound from falling below the lower, as std::clamp requires.
float Scroller::Clamp(float v) const { return std::clamp(v, 0.0f, std::max(0.0f, highValue_)); }

void Scroller::SetValue(float v) {
  if (!std::isfinite(v)) return;
  v = Clamp(v);
  // Compared after clamping, so pushing past a reached end sends nothing: at 200 of 200,
  // SetValue(250) returns here.
  if (v == value_) return;
  const float old = value_;
  value_ = v;
  PlaceThumb();
  auto event = ChangeEvent<float>::GetPooled();
  event->previousValue = old;
  event->newValue = value_;
  SendEvent(*event);
}

void Scroller::SetHighValue(float v) {
  highValue_ = std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
  value_ = Clamp(value_);
  PlaceThumb();
}

void Scroller::SetViewFraction(float fraction) {
  viewFraction_ = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 1.0f;
  // A zero fraction would leave a thumb of no length, so it becomes a full one.
  if (viewFraction_ <= 0.0f) viewFraction_ = 1.0f;
  PlaceThumb();
}

void Scroller::PlaceThumb() {
  const bool vertical = direction_ == ScrollerDirection::Vertical;
  const float at = highValue_ > 0.0f ? value_ / highValue_ : 0.0f;
  // The thumb travels over the part it does not cover: value 100 of 200 with fraction 0.25 gives
  // 0.5 × 0.75 × 100 = 37.5 percent.
  const float start = at * (1.0f - viewFraction_) * 100.0f;
  thumb_->style().SetLength(vertical ? StyleProperty::Top : StyleProperty::Left, Length::Percent(start));
  thumb_->style().SetLength(vertical ? StyleProperty::Height : StyleProperty::Width,
                            Length::Percent(viewFraction_ * 100.0f));
}

void Scroller::SetFromPointer(Vector2 panelPoint) {
  const Vector2 local = WorldToLocal(panelPoint);
  const bool vertical = direction_ == ScrollerDirection::Vertical;
  const float length = vertical ? layout().height : layout().width;
  const float along = vertical ? local.y : local.x;
  // 50 pixels along a 200 pixel bar with highValue_ 400 gives 0.25, so value 100.
  const float t = length > 0 ? std::clamp(along / length, 0.0f, 1.0f) : 0.0f;
  SetValue(t * highValue_);
}

}  // namespace engine
