/*
 * Shows a content element through a clipping viewport and moves it by a translation opposite to
 * the scroll offset. The wheel, the two bars, ScrollTo and geometry changes all go through
 * SetScrollOffset, which clamps the offset and passes it to the content, the bars and onScroll.
 * The bars report back to the same method, where an unchanged offset ends the round trip. The tree
 * owns the elements and the members only point to them.
 */
#include "platform/engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/ui/UiEvents.h"

namespace engine {

ScrollView::ScrollView() {
  auto viewport = std::make_shared<VisualElement>();
  viewport->AddToClassList("scroll-view__viewport");
  viewport->style().SetNumber(StyleProperty::FlexGrow, 1);
  viewport->style().Set(StyleProperty::Overflow, StyleData::FromEnum(Overflow::Hidden));
  auto content = std::make_shared<VisualElement>();
  content->AddToClassList("scroll-view__content");
  // Absolute with no Bottom set, so the content's height is not tied to the viewport's and can
  // exceed it.
  content->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
  content->style().SetLength(StyleProperty::Left, Length::Pixels(0));
  content->style().SetLength(StyleProperty::Right, Length::Pixels(0));
  content->style().SetLength(StyleProperty::Top, Length::Pixels(0));
  content_ = content.get();
  viewport_ = viewport.get();
  viewport->HierarchyAdd(std::move(content));
  HierarchyAdd(std::move(viewport));
  auto vertical = std::make_shared<Scroller>(ScrollerDirection::Vertical);
  auto horizontal = std::make_shared<Scroller>(ScrollerDirection::Horizontal);
  vertical_ = vertical.get();
  horizontal_ = horizontal.get();
  HierarchyAdd(std::move(vertical));
  HierarchyAdd(std::move(horizontal));
  for (Scroller* bar : {vertical_, horizontal_}) {
    bar->RegisterValueChangedCallback([this, bar](ChangeEvent<float>& e) {
      // Each bar replaces only its own axis and keeps the other one from offset_.
      SetScrollOffset(bar == vertical_ ? Vector2(offset_.x, e.newValue) : Vector2(e.newValue, offset_.y));
      e.StopPropagation();  // a bar's value is the view's own business, not a field's edit
    });
  }
  UpdateScrollers();
  RegisterCallback<WheelEvent>([this](WheelEvent& e) { OnWheel(e); });
  // A new size changes the range, so the bars get it first and the offset is clamped again. If
  // content 500 high in a viewport of 200 shrinks to 400, an offset of 300 falls back to 200.
  content_->RegisterCallback<GeometryChangedEvent>([this](GeometryChangedEvent&) {
    UpdateScrollers();
    SetScrollOffset(offset_);
  });
  viewport_->RegisterCallback<GeometryChangedEvent>([this](GeometryChangedEvent&) {
    UpdateScrollers();
    SetScrollOffset(offset_);
  });
}

// The furthest offset on each axis, 0 when the content fits. It comes from the last layout, so it
// is out of date until a content change has been laid out.
Vector2 ScrollView::Range() const {
  return Vector2(std::max(0.0f, content_->layout().width - viewport_->layout().width),
                 std::max(0.0f, content_->layout().height - viewport_->layout().height));
}

Vector2 ScrollView::Clamp(Vector2 o) const {
  const Vector2 range = Range();
  return Vector2(std::clamp(o.x, 0.0f, range.x), std::clamp(o.y, 0.0f, range.y));
}

void ScrollView::OnWheel(WheelEvent& e) {
  // Written as a negated comparison so that NaN is turned away too; the size is a divisor below.
  if (!(mouseWheelScrollSize > 0.0f) || !std::isfinite(mouseWheelScrollSize)) return;  // nothing to take
  const Vector2 before = offset_;
  const Vector2 wanted(offset_.x + e.delta.x * mouseWheelScrollSize, offset_.y + e.delta.y * mouseWheelScrollSize);
  SetScrollOffset(wanted);
  if (before.x == offset_.x && before.y == offset_.y) return;  // at its end: the whole wheel goes on
  // What this view could not take, in notches, goes on to the views around it; a view that took
  // all of it keeps the wheel.
  const Vector2 rest((wanted.x - offset_.x) / mouseWheelScrollSize, (wanted.y - offset_.y) / mouseWheelScrollSize);
  if (rest.x == 0.0f && rest.y == 0.0f) {
    e.StopPropagation();
    return;
  }
  // The event travels on with what is left. At 20 units a notch, offset 290 and range 300, 3
  // notches ask for 350; the view takes 10 units and passes on 50 / 20 = 2.5 notches.
  e.delta = Vector3(rest.x, rest.y, e.delta.z);
}

void ScrollView::UpdateScrollers() {
  const Vector2 range = Range();
  vertical_->SetHighValue(range.y);
  horizontal_->SetHighValue(range.x);
  // The visible part of the content: 200 of 500 gives 0.4. Empty content counts as fully visible,
  // which avoids dividing by zero.
  const auto share = [](float view, float content) { return content > 0.0f ? view / content : 1.0f; };
  vertical_->SetViewFraction(share(viewport_->layout().height, content_->layout().height));
  horizontal_->SetViewFraction(share(viewport_->layout().width, content_->layout().width));
  // Hidden while there is nothing to scroll; otherwise the style sheets decide.
  const auto show = [](Scroller& bar, bool& shown, bool wanted) {
    // The style is touched only when the state flips, as this runs on every geometry change of the
    // content or viewport.
    if (shown == wanted) return;
    shown = wanted;
    if (wanted) {
      bar.style().Clear(StyleProperty::Display);
    } else {
      bar.style().SetDisplay(DisplayStyle::None);
    }
  };
  show(*vertical_, verticalShown_, range.y > 0.0f);
  show(*horizontal_, horizontalShown_, range.x > 0.0f);
}

void ScrollView::SetScrollOffset(Vector2 offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  const Vector2 next = Clamp(offset);
  // Ends the loop with the bars: offset_ is stored before SetValue below, so a bar's callback
  // comes back with the same offset and stops here. It also keeps onScroll to real changes.
  if (next.x == offset_.x && next.y == offset_.y) return;
  offset_ = next;
  content_->style().SetTranslate(Length::Pixels(-offset_.x), Length::Pixels(-offset_.y));
  vertical_->SetValue(offset_.y);
  horizontal_->SetValue(offset_.x);
  if (onScroll) onScroll(offset_);
}

// Scrolls vertically by the least amount that brings the child into view; x stays. With a viewport
// of 200 at offset 100, a child from 280 to 340 gives 340 - 200 = 140, and one starting at 50
// gives 50. The rectangle is in content coordinates, as the offset is, and relies on a current
// layout.
void ScrollView::ScrollTo(VisualElement& child) {
  const Rect r = child.ChangeCoordinatesTo(*content_, child.localBound());
  const float viewH = viewport_->layout().height;
  Vector2 o = offset_;
  if (r.y < o.y) o.y = r.y;
  else if (r.y + r.height > o.y + viewH) o.y = r.y + r.height - viewH;
  SetScrollOffset(o);
}

}  // namespace engine
