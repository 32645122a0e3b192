#pragma once
// A one-line text field: every edit sets the value (with notification). Password fields show
// mask characters. maxLength limits the code points typed.

#include "platform/engine/ui/TextInputField.h"

namespace engine {

class TextField : public TextInputField<std::string> {
 public:
  TextField() = default;
  explicit TextField(std::string label) { SetLabel(std::move(label)); }
  std::string_view typeName() const override { return "TextField"; }
  void SetMaxLength(std::size_t n) { edit_.maxLength = n; }
  void SetPasswordField(bool on) {
    isPasswordField = on;
    Refresh();
  }

 protected:
  void OnEdited() override { SetValue(edit_.text); }
  void OnValueChanged() override {
    ShowText(value());
    BaseField<std::string>::OnValueChanged();
  }
};

}  // namespace engine
