/*
 * Builds a text label followed by a button as one element, and registers a factory under a type
 * name so that the element can be created from attributes.
 */
#include "app/ui/pages/LabeledButton.h"

#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/UiElementFactory.h"

namespace appweave::ui {

LabeledButton::LabeledButton()
    : label_(std::make_shared<engine::Label>()), button_(std::make_shared<engine::Button>()) {
  AddToClassList(PageTexts::kLabeledButtonClass);
  label_->SetName(std::string(PageTexts::kLabeledButtonLabel));
  label_->AddToClassList(PageTexts::kLabeledButtonLabelClass);
  Add(label_);
  button_->SetName(std::string(PageTexts::kLabeledButtonButton));
  button_->AddToClassList(PageTexts::kLabeledButtonButtonClass);
  button_->AddToClassList(PageTexts::kLabeledButtonButtonClass2);
  Add(button_);
}

void RegisterPageElements() {
  engine::UiElementFactory::Register(std::string(PageTexts::kLabeledButtonType), [](const engine::UiAttributes& a) {
    auto element = std::make_shared<LabeledButton>();
    // The same constant names the label child and the attribute holding its text; without the
    // attribute, SetText isn't called.
    if (a.Has(PageTexts::kLabeledButtonLabel)) element->SetText(a.GetString(PageTexts::kLabeledButtonLabel));
    return element;
  });
}

}  // namespace appweave::ui
