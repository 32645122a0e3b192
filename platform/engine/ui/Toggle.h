#pragma once
// A check box with a label: a click flips the value (shown as :checked).

#include <memory>

#include "platform/engine/ui/BaseField.h"
#include "platform/engine/ui/Clickable.h"

namespace engine {

class Toggle : public BaseField<bool> {
 public:
  Toggle() : clickable_(std::make_unique<Clickable>(*this)) {
    clickable_->AddClicked([this] { SetValue(!value()); });
  }
  explicit Toggle(std::string label) : Toggle() { SetLabel(std::move(label)); }
  std::string_view typeName() const override { return "Toggle"; }
  void ExecuteDefaultAction(EventBase& event) override {
    if (event.eventTypeId() == NavigationSubmitEvent::TypeId()) SetValue(!value());
  }

 protected:
  void OnValueChanged() override {
    SetPseudoState(kPseudoChecked, value());
    BaseField<bool>::OnValueChanged();
  }

 private:
  std::unique_ptr<Clickable> clickable_;
};

}  // namespace engine
