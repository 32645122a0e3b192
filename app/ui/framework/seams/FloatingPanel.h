// What the framework uses of the pages library's floating panel (the pages library implements it): a
// component on the main UI object whose one popup opens at the mouse (placed with
// UiPanelBase::PlacePopupAtMouse). Main thread only.
#pragma once

#include "platform/engine/core/MonoBehaviour.h"

namespace appweave::ui {

class FloatingPanel : public engine::MonoBehaviour {
 public:
  // Shows the panel's popup at the mouse.
  virtual void ShowAtMouse() = 0;
};

}  // namespace appweave::ui
