/*
 * Keeps a set of toggles in step with one index. A toggle switched on sets the group's value, and
 * OnValueChanged writes the index back to the toggles without notifying, so their callbacks do not
 * fire again.
 */
#include "platform/engine/ui/RadioButtonGroup.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RadioButtonGroup::SetChoices(std::vector<std::string> choices) {
  for (Toggle* b : buttons_) b->RemoveFromHierarchy();
  buttons_.clear();
  choices_ = std::move(choices);
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    auto button = std::make_shared<Toggle>(choices_[i]);
    button->AddToClassList("radio-button");
    button->RegisterValueChangedCallback([this, i](ChangeEvent<bool>& e) {
      e.StopPropagation();
      if (e.newValue) SetValue(static_cast<int>(i));
      else if (value() == static_cast<int>(i)) buttons_[i]->SetValueWithoutNotify(true);  // stays chosen
    });
    buttons_.push_back(button.get());
    HierarchyAdd(std::move(button));
  }
  // The old index survives if still in range: 2 becomes -1 when only two choices remain.
  SetValueWithoutNotify(Coerce(value()));
}

void RadioButtonGroup::OnValueChanged() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetValueWithoutNotify(static_cast<int>(i) == value());
  BaseField<int>::OnValueChanged();
}

}  // namespace engine
