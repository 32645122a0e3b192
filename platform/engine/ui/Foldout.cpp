/*
 * Keeps the content's inline display in step with the toggle's value. Changes reported by the
 * toggle arrive through the registered callback; the silent setter does not rely on it and writes
 * the display itself, so both paths must agree.
 */
#include "platform/engine/ui/Foldout.h"

#include <algorithm>
#include <cmath>

namespace engine {

Foldout::Foldout() {
  auto toggle = std::make_shared<Toggle>();
  toggle->AddToClassList("foldout__toggle");
  toggle_ = toggle.get();
  HierarchyAdd(std::move(toggle));
  auto content = std::make_shared<VisualElement>();
  content->AddToClassList("foldout__content");
  content_ = content.get();
  HierarchyAdd(std::move(content));
  toggle_->SetValueWithoutNotify(true);
  toggle_->RegisterValueChangedCallback([this](ChangeEvent<bool>& e) {
    content_->style().SetDisplay(e.newValue ? DisplayStyle::Flex : DisplayStyle::None);
  });
}

void Foldout::SetValueWithoutNotify(bool expanded) {
  toggle_->SetValueWithoutNotify(expanded);
  content_->style().SetDisplay(expanded ? DisplayStyle::Flex : DisplayStyle::None);
}

}  // namespace engine
