#pragma once
// A toggle with a label that shows or hides its content (where Add puts children).

#include <string>

#include "platform/engine/ui/Toggle.h"

namespace engine {

class Foldout : public VisualElement {
 public:
  Foldout();
  std::string_view typeName() const override { return "Foldout"; }
  VisualElement* contentContainer() override { return content_; }
  bool value() const { return toggle_->value(); }
  void SetValue(bool expanded) { toggle_->SetValue(expanded); }
  void SetValueWithoutNotify(bool expanded);
  void SetText(std::string text) { toggle_->SetLabel(std::move(text)); }
  Toggle& toggle() { return *toggle_; }

 private:
  Toggle* toggle_ = nullptr;
  VisualElement* content_ = nullptr;
};

}  // namespace engine
