// What pages ask of the pages library's pointer tracker: whether mouse button 0 is held with the
// element under the mouse (the element itself or one of its descendants). Until a page is handed
// the tracker, PickingPointerPress answers by picking the element's own panel at the mouse now.
// Main thread only.
#pragma once

#include "platform/engine/input/Input.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class PointerPressQuery {
 public:
  virtual ~PointerPressQuery() = default;
  virtual bool IsPressedOver(const engine::VisualElement& element) const = 0;
};

class PickingPointerPress final : public PointerPressQuery {
 public:
  bool IsPressedOver(const engine::VisualElement& element) const override {
    engine::Panel* panel = element.panel();
    if (!engine::Input::GetMouseButton(0) || panel == nullptr) return false;
    const engine::Vector3 mouse = engine::Input::mousePosition();
    const engine::VisualElement* picked = panel->Pick(panel->ScreenToPanel(engine::Vector2(mouse.x, mouse.y)));
    return picked != nullptr && element.Contains(*picked);
  }
};

}  // namespace appweave::ui
