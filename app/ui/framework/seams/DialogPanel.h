// What the framework uses of the pages library's dialog page (the pages library implements it): a
// button record, and the routine that shows a dialog over a page and ends when it is closed.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave::ui {

class UiPagePanel;

// One button of a dialog. Style 1: secondary (cancel), 2: confirm. The dialog sets Pressed on the
// button the user chose.
struct DialogButton {
  std::string Label;
  int Style = 0;
  bool Pressed = false;
};

// The dialog page's component (on the main UI object).
class DialogPanel : public engine::MonoBehaviour {
 public:
  // Unstarted routine: opens the dialog over page with the title, the optional body and the two
  // buttons, and ends when it is closed (the chosen button's Pressed is then true).
  virtual engine::IEnumerator MessageRoutine(UiPagePanel& page, std::optional<std::string> body, std::string title,
                                             std::shared_ptr<DialogButton> confirm,
                                             std::shared_ptr<DialogButton> cancel) = 0;
};

}  // namespace appweave::ui
