#pragma once
// A canvas UI push button: onClick runs when the button is clicked. Headless, a click comes from
// Press() (what the event system calls for a click on the button). Main thread only.

#include "platform/engine/gui/Selectable.h"
#include "platform/engine/gui/UiEvent.h"

// The canvas UI's controls live in their own namespace: the ui module has its own Button and
// Toggle (elements of a panel), and one program links both.
namespace engine::canvas {

class Button : public Selectable {
 public:
  Button() = default;
  Button(const Button& other) = default;

  UiEvent<>& onClick() { return onClick_; }

  // A click: invokes onClick when the button is active in the hierarchy and interactable.
  void Press() {
    if (!isActiveAndEnabled() || !interactable()) return;
    onClick_.Invoke();
  }

 private:
  UiEvent<> onClick_;
};

}  // namespace engine::canvas
