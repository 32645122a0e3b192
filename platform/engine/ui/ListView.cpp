/*
 * Shows a long list through a small pool of absolutely placed rows, inside scroll content that is
 * given the height of all items. Scrolling, viewport geometry changes, a new count and refreshes
 * all lead to Realise, which sizes the pool and binds rows to indices. Clicks pass through
 * ClickSelect to ApplySelection, the one place that writes selected_ and keeps it sorted, unique
 * and in range.
 */
#include "platform/engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/input/Input.h"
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
  count = std::max(0, count);
  // An index names a row only among the items it was chosen from: once the count changes, rows
  // came or went somewhere, and a kept index could stand on a row the user never picked.
  const bool changed = count != itemCount_;
  itemCount_ = count;
  if (changed) {
    // itemCount_ is already updated here, so a selectionChanged handler reads the new count, while
    // the rows keep their old indices until RefreshItems below.
    anchor_ = -1;
    ApplySelection({}, true);
  }
  scroll_->contentContainer()->style().SetLength(StyleProperty::Height,
                                                 Length::Pixels(static_cast<float>(itemCount_) * itemHeight_));
  RefreshItems();
}

void ListView::SetFixedItemHeight(float height) {
  // The negated test also rejects NaN. Realise divides by this height, so it must stay positive.
  if (!(height > 0) || !std::isfinite(height)) return;
  itemHeight_ = height;
  // Passing the present count keeps the selection but recomputes the content height and rebinds
  // the rows at their new positions.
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
  // The extra row covers a partly scrolled top row: a 100 px view of 22 px rows gives 5 + 1 = 6.
  // At offset 50 the window starts at row 2, and rows 2 to 7 span 44 to 176. The clamp below keeps
  // the window from running past the last item.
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
    // A null element ends the filling; the next Realise tries again.
    if (!row.element) break;
    row.element->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
    VisualElement* e = row.element.get();
    row.element->RegisterCallback<ClickEvent>([this, e](ClickEvent& click) {
      // The row is looked up by element at click time because its index changes as the list
      // scrolls. A row whose index is -1 is ignored.
      for (const Row& r : rows_) {
        if (r.element.get() != e || r.index < 0) continue;
        const bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
        const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        const bool modified = selectionType == SelectionType::Multiple && (ctrl || shift);
        ClickSelect(r.index, ctrl, shift);
        if (!modified && click.clickCount == 2 && itemChosen) itemChosen(r.index);
      }
    });
    scroll_->Add(row.element);
    rows_.push_back(std::move(row));
  }
  // With 6 rows and first = 2, rows 0 and 1 show 6 and 7 while rows 2 to 5 show 2 to 5. At first =
  // 3 only row 2 changes, from 2 to 8. Adding the size before subtracting keeps the unsigned
  // arithmetic from wrapping.
  for (std::size_t k = 0; k < rows_.size(); ++k) {
    Row& r = rows_[k];
    // Row k shows the index in the window whose position modulo the window size is k, so a
    // scroll by one row rebinds one row instead of all.
    const int index = first + static_cast<int>((k + rows_.size() - static_cast<std::size_t>(first) % rows_.size()) % rows_.size());
    // A row already at its index is left alone, so a changed height or item reaches it only after
    // RefreshItems has reset the index.
    if (r.index == index) continue;
    if (r.index >= 0 && unbindItem) unbindItem(*r.element, r.index);
    r.index = index;
    auto& s = r.element->style();
    s.SetLength(StyleProperty::Top, Length::Pixels(static_cast<float>(index) * itemHeight_));
    s.SetLength(StyleProperty::Left, Length::Pixels(0));
    s.SetLength(StyleProperty::Right, Length::Pixels(0));
    s.SetLength(StyleProperty::Height, Length::Pixels(itemHeight_));
    r.element->EnableInClassList("list-view__item--selected", IsSelected(index));
    if (bindItem) bindItem(*r.element, index);
  }
}

void ListView::ScrollToItem(int index) {
  if (itemCount_ == 0) return;
  index = std::clamp(index, 0, itemCount_ - 1);
  const float top = static_cast<float>(index) * itemHeight_;
  const float viewHeight = scroll_->contentViewport().layout().height;
  // Scrolls by the least amount: in a 100 px view at offset 0, row 6 of 22 px ends at 154, so the
  // offset becomes 54. A row fully in view leaves it unchanged.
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

bool ListView::IsSelected(int index) const { return std::binary_search(selected_.begin(), selected_.end(), index); }

void ListView::ApplySelection(std::vector<int> indices, bool notify) {
  std::erase_if(indices, [this](int index) { return index < 0 || index >= itemCount_; });
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // The list is sorted by now, so a single selection keeps the lowest index: {7, 3} leaves 3.
  if (selectionType == SelectionType::Single && indices.size() > 1) indices.resize(1);
  const bool changed = indices != selected_;
  selected_ = std::move(indices);
  // Row classes are updated before selectionChanged runs, so the handler sees rows that match the
  // new selection.
  for (const Row& r : rows_) r.element->EnableInClassList("list-view__item--selected", r.index >= 0 && IsSelected(r.index));
  if (changed && notify && selectionChanged) selectionChanged(selectedIndex());
}

void ListView::SetSelectionWithoutNotify(int index) {
  // An index outside the rows drops the anchor, and ApplySelection filters it out, which clears
  // the selection.
  anchor_ = index >= 0 && index < itemCount_ ? index : -1;
  ApplySelection({index}, false);
}

void ListView::SetSelection(int index) {
  anchor_ = index >= 0 && index < itemCount_ ? index : -1;
  ApplySelection({index}, true);
}

void ListView::SetSelection(std::vector<int> indices) { ApplySelection(std::move(indices), true); }

void ListView::ClickSelect(int index, bool ctrl, bool shift) {
  if (selectionType == SelectionType::Single || (!ctrl && !shift)) {
    SetSelection(index);
    return;
  }
  // The anchor stays put, so successive Shift-clicks pivot on it: from anchor 5, clicking 8
  // selects 5 to 8, then clicking 2 selects 2 to 5. Without an anchor, Shift falls through and
  // toggles like Ctrl.
  if (shift && anchor_ >= 0) {
    std::vector<int> range;
    for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i) range.push_back(i);
    // Ctrl with Shift adds the range to what is already selected.
    if (ctrl) range.insert(range.end(), selected_.begin(), selected_.end());
    ApplySelection(std::move(range), true);
    return;
  }
  std::vector<int> next = selected_;
  if (IsSelected(index)) {
    std::erase(next, index);
  } else {
    next.push_back(index);
  }
  anchor_ = index;
  ApplySelection(std::move(next), true);
}

}  // namespace engine
