#pragma once
// A scrolling list of itemCount rows of fixedItemHeight that realises only the rows in view
// (plus one): makeItem builds a row element, bindItem fills it for an index, unbindItem
// releases it. Clicking a row selects it; selectionChanged reports the new index.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/ui/ScrollView.h"

namespace engine {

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
  void SetItemCount(int count);
  float fixedItemHeight() const { return itemHeight_; }
  void SetFixedItemHeight(float height);
  // Rebinds every realised row (the items changed); Rebuild also makes the rows anew.
  void RefreshItems();
  void Rebuild();
  void ScrollToItem(int index);
  // The realised row of index, nullptr when it is not in view.
  VisualElement* GetRootElementForIndex(int index);
  int selectedIndex() const { return selected_; }
  void SetSelection(int index);
  void SetSelectionWithoutNotify(int index);
  int realisedCount() const { return static_cast<int>(rows_.size()); }
  ScrollView& scrollView() { return *scroll_; }

 private:
  struct Row {
    std::shared_ptr<VisualElement> element;
    int index = -1;
  };
  void Realise();
  ScrollView* scroll_ = nullptr;
  std::vector<Row> rows_;
  int itemCount_ = 0;
  float itemHeight_ = 22.0f;
  int selected_ = -1;
};

}  // namespace engine
