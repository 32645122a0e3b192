#pragma once
// A check box with a label: a click flips the value (shown as :checked). The box
// (toggle__box, before the label) holds the check mark (toggle__checkmark); sheets draw both
// and show the mark while checked.

#include <memory>

#include "platform/engine/ui/BaseField.h"
#include "platform/engine/ui/Clickable.h"

namespace engine {

class Toggle : public BaseField<bool> {
 public:
  Toggle() : clickable_(std::make_unique<Clickable>(*this)) {
    clickable_->AddClicked([this] { SetValue(!value()); });
    auto box = std::make_shared<VisualElement>();
    box->AddToClassList("toggle__box");
    box->pickingMode = PickingMode::Ignore;
    auto mark = std::make_shared<VisualElement>();
    mark->AddToClassList("toggle__checkmark");
    mark->pickingMode = PickingMode::Ignore;
    box_ = box.get();
    box->HierarchyAdd(std::move(mark));
    HierarchyInsert(0, std::move(box));
  }
  explicit Toggle(std::string label) : Toggle() { SetLabel(std::move(label)); }
  std::string_view typeName() const override { return "Toggle"; }
  VisualElement& box() { return *box_; }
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
  VisualElement* box_ = nullptr;
};

}  // namespace engine
