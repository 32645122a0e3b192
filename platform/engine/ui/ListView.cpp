#include "platform/engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ui/UiEvents.h"

namespace engine {

ListView::ListView() {
  auto scroll = std::make_shared<ScrollView>();
  scroll->style().SetNumber(StyleProperty::FlexGrow, 1);
  scroll_ = scroll.get();
  HierarchyAdd(std::move(scroll));
  scroll_->onScroll = [this](Vector2) { Realise(); };
  scroll_->contentViewport().RegisterCallback<GeometryChangedEvent>([this](GeometryChangedEvent&) { Realise(); });
  focusable = true;
}

void ListView::SetItemCount(int count) {
  itemCount_ = std::max(0, count);
  if (selected_ >= itemCount_) selected_ = -1;
  scroll_->contentContainer()->style().SetLength(StyleProperty::Height,
                                                 Length::Pixels(static_cast<float>(itemCount_) * itemHeight_));
  RefreshItems();
}

void ListView::SetFixedItemHeight(float height) {
  if (!(height > 0) || !std::isfinite(height)) return;
  itemHeight_ = height;
  SetItemCount(itemCount_);
}

void ListView::RefreshItems() {
  for (Row& r : rows_) r.index = -1;  // rebinds on the next realise
  Realise();
}

void ListView::Rebuild() {
  for (Row& r : rows_) {
    if (r.index >= 0 && unbindItem) unbindItem(*r.element, r.index);
    r.element->RemoveFromHierarchy();
  }
  rows_.clear();
  Realise();
}

void ListView::Realise() {
  const float viewHeight = scroll_->contentViewport().layout().height;
  const int visible = itemCount_ == 0 ? 0 : std::min(itemCount_, static_cast<int>(std::ceil(viewHeight / itemHeight_)) + 1);
  const int first = std::clamp(static_cast<int>(std::floor(scroll_->scrollOffset().y / itemHeight_)), 0,
                               std::max(0, itemCount_ - visible));
  // Rows beyond the window are released; the others are (re)bound to the window's indices.
  while (static_cast<int>(rows_.size()) > visible) {
    Row& r = rows_.back();
    if (r.index >= 0 && unbindItem) unbindItem(*r.element, r.index);
    r.element->RemoveFromHierarchy();
    rows_.pop_back();
  }
  while (static_cast<int>(rows_.size()) < visible && makeItem) {
    Row row;
    row.element = makeItem();
    if (!row.element) break;
    row.element->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
    VisualElement* e = row.element.get();
    row.element->RegisterCallback<ClickEvent>([this, e](ClickEvent& click) {
      for (const Row& r : rows_) {
        if (r.element.get() != e || r.index < 0) continue;
        SetSelection(r.index);
        if (click.clickCount == 2 && itemChosen) itemChosen(r.index);
      }
    });
    scroll_->Add(row.element);
    rows_.push_back(std::move(row));
  }
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    Row& r = rows_[k];
    // Row k shows the index in the window whose position modulo the window size is k, so a
    // scroll by one row rebinds one row instead of all.
    const int index = first + static_cast<int>((k + rows_.size() - static_cast<std::size_t>(first) % rows_.size()) % rows_.size());
    if (r.index == index) continue;
    if (r.index >= 0 && unbindItem) unbindItem(*r.element, r.index);
    r.index = index;
    auto& s = r.element->style();
    s.SetLength(StyleProperty::Top, Length::Pixels(static_cast<float>(index) * itemHeight_));
    s.SetLength(StyleProperty::Left, Length::Pixels(0));
    s.SetLength(StyleProperty::Right, Length::Pixels(0));
    s.SetLength(StyleProperty::Height, Length::Pixels(itemHeight_));
    r.element->EnableInClassList("list-view__item--selected", index == selected_);
    if (bindItem) bindItem(*r.element, index);
  }
}

void ListView::ScrollToItem(int index) {
  if (itemCount_ == 0) return;
  index = std::clamp(index, 0, itemCount_ - 1);
  const float top = static_cast<float>(index) * itemHeight_;
  const float viewHeight = scroll_->contentViewport().layout().height;
  Vector2 o = scroll_->scrollOffset();
  if (top < o.y) o.y = top;
  else if (top + itemHeight_ > o.y + viewHeight) o.y = top + itemHeight_ - viewHeight;
  scroll_->SetScrollOffset(o);
  Realise();
}

VisualElement* ListView::GetRootElementForIndex(int index) {
  for (const Row& r : rows_) {
    if (r.index == index && index >= 0) return r.element.get();
  }
  return nullptr;
}

void ListView::SetSelectionWithoutNotify(int index) {
  selected_ = index >= 0 && index < itemCount_ ? index : -1;
  for (const Row& r : rows_) r.element->EnableInClassList("list-view__item--selected", r.index == selected_ && r.index >= 0);
}

void ListView::SetSelection(int index) {
  const int before = selected_;
  SetSelectionWithoutNotify(index);
  if (selected_ != before && selectionChanged) selectionChanged(selected_);
}

}  // namespace engine
