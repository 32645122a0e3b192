#include "platform/engine/ui/UIDocument.h"

#include <any>

namespace engine {

void UIDocument::OnEnable() {
  OnDisable();
  if (!panelSettings) return;
  root_ = std::make_shared<VisualElement>();
  root_->AddToClassList("document-root");
  // The document's root only lays its content over the window: it takes no pointer itself, so
  // the views under the UI hear the mouse where the document shows nothing.
  root_->pickingMode = PickingMode::Ignore;
  root_->style().Set(StyleProperty::Position, StyleData::FromEnum(Position::Absolute));
  for (auto p : {StyleProperty::Left, StyleProperty::Top, StyleProperty::Right, StyleProperty::Bottom}) {
    root_->style().SetLength(p, Length::Pixels(0));
  }
  if (visualTreeAsset) visualTreeAsset->CloneTree(*root_);
  // Keep the panel's children ordered by the documents' sorting order.
  VisualElement& tree = panelSettings->panel().visualTree();
  int index = tree.HierarchyChildCount();
  root_->userData = sortingOrder;
  for (int i = 0; i < tree.HierarchyChildCount(); ++i) {
    const auto* order = std::any_cast<float>(&tree.HierarchyChildAt(i)->userData);
    if (order != nullptr && *order > sortingOrder) {
      index = i;
      break;
    }
  }
  tree.HierarchyInsert(index, root_);
}

void UIDocument::OnDisable() {
  if (!root_) return;
  root_->RemoveFromHierarchy();
  root_.reset();
}

}  // namespace engine
