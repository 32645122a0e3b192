#pragma once
// One choice among texts by index (-1: none), shown as a group of toggles.

#include <string>
#include <vector>

#include "platform/engine/ui/BaseField.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

class RadioButtonGroup : public BaseField<int> {
 public:
  RadioButtonGroup() { SetValueWithoutNotify(-1); }
  std::string_view typeName() const override { return "RadioButtonGroup"; }
  void SetChoices(std::vector<std::string> choices);
  const std::vector<std::string>& choices() const { return choices_; }

 protected:
  int Coerce(int v) const override { return v >= -1 && v < static_cast<int>(choices_.size()) ? v : -1; }
  void OnValueChanged() override;

 private:
  std::vector<std::string> choices_;
  std::vector<Toggle*> buttons_;
};

}  // namespace engine
