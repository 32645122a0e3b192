#include "app/ui/framework/FrameworkSheets.h"

#include <string>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/ControlSheets.h"

namespace appweave {

void RegisterFrameworkSheets() {
  using engine::ControlSheets;
  ControlSheets::RegisterForEveryDocument(std::string(UiTexts::kPaletteSheet));
  ControlSheets::Register("Button", std::string(UiTexts::kButtonsSheet));
  for (const char* field : {"TextField", "FloatField", "IntegerField", "Vector3Field", "DropdownField"}) {
    ControlSheets::Register(field, std::string(UiTexts::kFieldsSheet));
  }
  ControlSheets::Register("Slider", std::string(UiTexts::kSlidersSheet));
  // A radio group's choices are toggles it builds itself.
  for (const char* toggle : {"Toggle", "RadioButtonGroup"}) ControlSheets::Register(toggle, std::string(UiTexts::kTogglesSheet));
  // Built in code: the row list on its scroll view, a choice button on its button (which also
  // wears the buttons' look underneath).
  ControlSheets::Register(std::string(UiTexts::kRowListControl), std::string(UiTexts::kRowListSheet));
  ControlSheets::Register(std::string(UiTexts::kChoiceButtonControl), std::string(UiTexts::kButtonsSheet));
  ControlSheets::Register(std::string(UiTexts::kChoiceButtonControl), std::string(UiTexts::kChoiceButtonsSheet));
  // The popup layer and the dialog, attached by the services that show them; the page frame's
  // side tabs, attached by the frame.
  ControlSheets::Register(std::string(UiTexts::kPopupControl), std::string(UiTexts::kPopupsSheet));
  ControlSheets::Register(std::string(UiTexts::kDialogControl), std::string(UiTexts::kDialogsSheet));
  ControlSheets::Register(std::string(UiTexts::kTabStripControl), std::string(UiTexts::kTabsSheet));
}

}  // namespace appweave
