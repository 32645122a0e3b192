#pragma once
// A choice among texts: the value is one of choices (or any text set by code); BuildMenu gives
// the menu a click shows, the current choice checked.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui/BaseField.h"
#include "platform/engine/ui/Clickable.h"
#include "platform/engine/ui/DropdownMenu.h"

namespace engine {

class DropdownField : public BaseField<std::string> {
 public:
  DropdownField();
  std::string_view typeName() const override { return "DropdownField"; }
  std::vector<std::string> choices;
  // Index of the value in choices, -1 when it is none of them.
  int index() const;
  void SetIndex(int i);
  // The menu a click would show (one checked entry per choice).
  DropdownMenu BuildMenu();

 protected:
  void OnValueChanged() override;

 private:
  Label* shown_ = nullptr;
  std::unique_ptr<Clickable> clickable_;
};

}  // namespace engine
