// What the framework uses of the pages library's popup service (the pages library implements it): a
// popup next to an anchor element with a title and a body and no action. Main thread only.
#pragma once

#include <string>

#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class PopupService {
 public:
  virtual ~PopupService() = default;
  virtual void ShowPopupDefault(engine::VisualElement& anchor, const std::string& title, const std::string& body,
                                int kind) = 0;
};

}  // namespace appweave::ui
