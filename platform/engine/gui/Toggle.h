#pragma once
// A canvas UI on/off switch. Setting isOn to a different value notifies onValueChanged with the
// new state; setting the same value notifies nothing. Main thread only.

#include "platform/engine/gui/Selectable.h"
#include "platform/engine/gui/UiEvent.h"

// The canvas UI's controls live in their own namespace: the ui module has its own Button and
// Toggle (elements of a panel), and one program links both.
namespace engine::canvas {

class Toggle : public Selectable {
 public:
  Toggle() = default;
  Toggle(const Toggle& other) = default;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value) {
    if (value == isOn_) return;
    isOn_ = value;
    onValueChanged_.Invoke(isOn_);
  }
  void SetIsOnWithoutNotify(bool value) { isOn_ = value; }
  UiEvent<bool>& onValueChanged() { return onValueChanged_; }

 private:
  bool isOn_ = false;
  UiEvent<bool> onValueChanged_;
};

}  // namespace engine::canvas
