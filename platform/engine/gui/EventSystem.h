#pragma once
// The canvas UI's event system: the current instance (the most recently enabled one) and UI
// raycasts. A raycast hits every active Graphic with raycastTarget set whose RectTransform
// rectangle contains the screen point (screen-space overlay canvas: world x, y are pixels);
// results run front to back, the element drawn last (later in hierarchy order) first.
// Main thread only.

#include <vector>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/gui/PointerEventData.h"
#include "platform/engine/gui/RaycastResult.h"

namespace engine {

class EventSystem : public MonoBehaviour {
 public:
  EventSystem() = default;
  EventSystem(const EventSystem& other) = default;

  // The current event system, or missing when none is enabled.
  static Ref<EventSystem> current();

  // Clears results, then fills them with the UI elements under eventData.position.
  void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
  // True when a UI element lies under this frame's mouse position (Input::mousePosition).
  bool IsPointerOverGameObject() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
