#pragma once
// A scrolling list of itemCount rows of fixedItemHeight that realises only the rows in view
// (plus one): makeItem builds a row element, bindItem fills it for an index, unbindItem
// releases it. Clicking a row selects only it. With SelectionType::Multiple a Ctrl-click adds or
// removes its row and a Shift-click selects the rows from the last plainly or Ctrl-clicked one to
// it; selectionChanged reports the first selected index (-1: none) whenever the set changes.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/ui/ScrollView.h"

namespace engine {

enum class SelectionType { Single, Multiple };

class ListView : public VisualElement {
 public:
  ListView();
  std::string_view typeName() const override { return "ListView"; }

  std::function<std::shared_ptr<VisualElement>()> makeItem;
  std::function<void(VisualElement&, int)> bindItem;
  std::function<void(VisualElement&, int)> unbindItem;
  std::function<void(int)> selectionChanged;
  std::function<void(int)> itemChosen;  // double click or Return on a row

  int itemCount() const { return itemCount_; }
  // A count other than the present one clears the selection (reported): the indices picked no
  // longer name the same rows. The same count keeps it.
  void SetItemCount(int count);
  float fixedItemHeight() const { return itemHeight_; }
  void SetFixedItemHeight(float height);
  // Rebinds every realised row (the items changed); Rebuild also makes the rows anew.
  void RefreshItems();
  void Rebuild();
  void ScrollToItem(int index);
  // The realised row of index, nullptr when it is not in view.
  VisualElement* GetRootElementForIndex(int index);
  SelectionType selectionType = SelectionType::Single;
  // The first selected index, -1 when none; every selected index, ascending.
  int selectedIndex() const { return selected_.empty() ? -1 : selected_.front(); }
  const std::vector<int>& selectedIndices() const { return selected_; }
  bool IsSelected(int index) const;
  // Selects only index (none for an index outside the rows).
  void SetSelection(int index);
  void SetSelectionWithoutNotify(int index);
  // Selects exactly the indices inside the rows (a single list keeps the first of them).
  void SetSelection(std::vector<int> indices);
  // What a click on row index does to the selection, by the modifiers held.
  void ClickSelect(int index, bool ctrl, bool shift);
  int realisedCount() const { return static_cast<int>(rows_.size()); }
  ScrollView& scrollView() { return *scroll_; }

 private:
  struct Row {
    std::shared_ptr<VisualElement> element;
    int index = -1;
  };
  void Realise();
  void ApplySelection(std::vector<int> indices, bool notify);
  ScrollView* scroll_ = nullptr;
  std::vector<Row> rows_;
  int itemCount_ = 0;
  float itemHeight_ = 22.0f;
  std::vector<int> selected_;
  int anchor_ = -1;  // where a Shift-click's range starts
};

}  // namespace engine
