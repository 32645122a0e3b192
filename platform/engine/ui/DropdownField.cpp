/*
 * Maps between the field's text value and positions in choices, and keeps the shown label in step.
 * Menu entries go through SetIndex to SetValue, so picking one notifies like any other change.
 */
#include "platform/engine/ui/DropdownField.h"

#include <algorithm>
#include <cmath>

namespace engine {

DropdownField::DropdownField() : clickable_(std::make_unique<Clickable>(*this)) {
  auto shown = std::make_shared<Label>();
  shown->AddToClassList("dropdown__text");
  shown->style().SetNumber(StyleProperty::FlexGrow, 1);
  shown_ = shown.get();
  HierarchyAdd(std::move(shown));
}

int DropdownField::index() const {
  // The first match wins: with choices a, b, a, SetIndex(2) stores "a" and index() then gives 0.
  const auto it = std::find(choices.begin(), choices.end(), value());
  return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

void DropdownField::SetIndex(int i) {
  if (i >= 0 && i < static_cast<int>(choices.size())) SetValue(choices[static_cast<std::size_t>(i)]);
}

DropdownMenu DropdownField::BuildMenu() {
  DropdownMenu menu;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // The callbacks hold this and a position, so the menu must not outlive the field. An index()
    // of -1 casts to the largest size_t and checks no entry.
    menu.AppendAction(choices[i], [this, i] { SetIndex(static_cast<int>(i)); },
                      [this, i] { return static_cast<std::size_t>(index()) == i ? DropdownMenu::Status::Checked : DropdownMenu::Status::Normal; });
  }
  return menu;
}

void DropdownField::OnValueChanged() {
  shown_->SetText(RichText::Escape(value()));
  BaseField<std::string>::OnValueChanged();
}

}  // namespace engine
