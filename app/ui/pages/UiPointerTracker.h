// `UiPointerTracker`: once a frame, which element of its UI document lies under the mouse, so
// that popups and views can ask whether the pointer is over (or pressing on) one of their
// elements, and the 3D views whether the mouse is over the UI at all (PointerOverUi, which the
// viewport reads through PointerOverPanel once InstallPointerOverPanel has run). Main thread only.
#pragma once

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class UiPointerTracker final : public engine::MonoBehaviour {
 public:
  // True when, at the last update of any tracker, an element was under the mouse.
  static bool PointerOverUi() { return pointerOverUi_; }
  static void SetPointerOverUi(bool over) { pointerOverUi_ = over; }
  // Makes PointerOverUi the viewport's answer to whether the mouse is over the UI panel.
  static void InstallPointerOverPanel();

  // The element picked under the mouse at the last update (nullptr: none). Valid for the frame.
  engine::VisualElement* Picked() const { return picked_; }
  void SetPicked(engine::VisualElement* element) { picked_ = element; }
  // Picked is element itself or one of its descendants.
  bool IsOver(const engine::VisualElement& element) const;
  // Mouse button 0 is held and IsOver(element).
  bool IsPressedOver(const engine::VisualElement& element) const;

  // Picks now (also run every frame).
  void Refresh();

 protected:
  void Update() override { Refresh(); }

 private:
  static inline bool pointerOverUi_ = false;
  engine::VisualElement* picked_ = nullptr;
};

}  // namespace appweave::ui
