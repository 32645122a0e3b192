// `LabeledButton`: a label and a button side by side, declared in documents as
// <LabeledButton label-text="..."/> once RegisterPageElements has run. The button has no click
// handler of its own: users register theirs on Button().
#pragma once

#include <memory>
#include <string>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

class LabeledButton final : public engine::VisualElement {
 public:
  LabeledButton();
  std::string_view typeName() const override { return "LabeledButton"; }

  engine::Label& Label() const { return *label_; }
  engine::Button& Button() const { return *button_; }
  const std::string& Text() const { return label_->text(); }
  void SetText(std::string text) { label_->SetText(std::move(text)); }
  const std::string& ButtonText() const { return button_->text(); }
  void SetButtonText(std::string text) { button_->SetText(std::move(text)); }

 private:
  std::shared_ptr<engine::Label> label_;
  std::shared_ptr<engine::Button> button_;
};

// Registers the page services' custom elements (LabeledButton) with the documents' element
// factory. Idempotent; call it before documents that use them are read.
void RegisterPageElements();

}  // namespace appweave::ui
