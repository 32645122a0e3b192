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
  content->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
  content->style().SetLength(StyleProperty::Left, Length::Pixels(0));
  content->style().SetLength(StyleProperty::Right, Length::Pixels(0));
  content->style().SetLength(StyleProperty::Top, Length::Pixels(0));
  content_ = content.get();
  viewport_ = viewport.get();
  viewport->HierarchyAdd(std::move(content));
  HierarchyAdd(std::move(viewport));
  RegisterCallback<WheelEvent>([this](WheelEvent& e) {
    const Vector2 before = offset_;
    SetScrollOffset(Vector2(offset_.x + e.delta.x * mouseWheelScrollSize, offset_.y + e.delta.y * mouseWheelScrollSize));
    if (!(before == offset_)) e.StopPropagation();  // an inner view that scrolled keeps the wheel
  });
  content_->RegisterCallback<GeometryChangedEvent>([this](GeometryChangedEvent&) { SetScrollOffset(offset_); });
  viewport_->RegisterCallback<GeometryChangedEvent>([this](GeometryChangedEvent&) { SetScrollOffset(offset_); });
}

Vector2 ScrollView::Clamp(Vector2 o) const {
  const float maxX = std::max(0.0f, content_->layout().width - viewport_->layout().width);
  const float maxY = std::max(0.0f, content_->layout().height - viewport_->layout().height);
  return Vector2(std::clamp(o.x, 0.0f, maxX), std::clamp(o.y, 0.0f, maxY));
}

void ScrollView::SetScrollOffset(Vector2 offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  const Vector2 next = Clamp(offset);
  if (next.x == offset_.x && next.y == offset_.y) return;
  offset_ = next;
  content_->style().SetTranslate(Length::Pixels(-offset_.x), Length::Pixels(-offset_.y));
  if (onScroll) onScroll(offset_);
}

void ScrollView::ScrollTo(VisualElement& child) {
  const Rect r = child.ChangeCoordinatesTo(*content_, child.localBound());
  const float viewH = viewport_->layout().height;
  Vector2 o = offset_;
  if (r.y < o.y) o.y = r.y;
  else if (r.y + r.height > o.y + viewH) o.y = r.y + r.height - viewH;
  SetScrollOffset(o);
}

}  // namespace engine
