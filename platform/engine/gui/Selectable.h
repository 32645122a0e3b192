#pragma once
// Base of the interactive canvas UI controls (buttons, toggles, text fields): an interactable
// flag and whether the event system has the control selected. Main thread only.

#include "platform/engine/core/MonoBehaviour.h"

namespace engine {

class Selectable : public MonoBehaviour {
 public:
  Selectable() = default;
  Selectable(const Selectable& other) = default;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value) { interactable_ = value; }
  // Makes this the selected control.
  virtual void Select() { selected_ = true; }
  bool IsSelected() const { return selected_; }

 private:
  bool interactable_ = true;
  bool selected_ = false;
};

}  // namespace engine
