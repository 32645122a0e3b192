// What the framework uses of the pages library's popup service (the pages library implements it): a
// popup next to an anchor element with a title and a body, with no action or with one button.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class PopupService {
 public:
  virtual ~PopupService() = default;
  virtual void ShowPopupDefault(engine::VisualElement& anchor, const std::string& title, const std::string& body,
                                int kind) = 0;
  // The same with one button labelled buttonText that runs action.
  virtual void ShowPopupWithButton(engine::VisualElement& anchor, const std::string& title, const std::string& body,
                                   int kind, const std::string& buttonText, std::function<void()> action) = 0;
};

}  // namespace appweave::ui
