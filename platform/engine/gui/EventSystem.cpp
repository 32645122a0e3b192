/*
 * Keeps one process-wide reference to the current event system and finds the graphics under a
 * screen point. Enabling an instance replaces the reference; disabling the current one leaves none
 * until another is enabled. The pointer query wraps the mouse position in event data and asks
 * RaycastAll whether it hit anything.
 */
#include "platform/engine/gui/EventSystem.h"

#include <algorithm>

#include "platform/engine/gui/Graphic.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/gui/RectTransformUtility.h"
#include "platform/engine/input/Input.h"

namespace engine {
namespace {

Ref<EventSystem>& Current() {
  static Ref<EventSystem> current;
  return current;
}

}  // namespace

Ref<EventSystem> EventSystem::current() { return Current(); }

void EventSystem::OnEnable() { Current() = SelfAs<EventSystem>(); }

void EventSystem::OnDisable() {
  // A newer instance may have taken over since; disabling an older one must leave that reference
  // alone.
  if (Current().get() == this) Current().reset();
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) const {
  results.clear();
  std::vector<Ref<Graphic>> graphics = Object::FindObjectsOfType<Graphic>();
  // Hierarchy order is drawing order: the last drawn is in front.
  std::reverse(graphics.begin(), graphics.end());
  for (const Ref<Graphic>& g : graphics) {
    if (!g->raycastTarget() || !g->isActiveAndEnabled()) continue;
    const Ref<RectTransform> rect = g->GetComponent<RectTransform>();
    if (!rect) continue;
    if (!RectTransformUtility::RectangleContainsScreenPoint(rect, eventData.position)) continue;
    // The index is the number of hits already found, so the front element gets 0.
    results.push_back({g->gameObject(), static_cast<int>(results.size())});
  }
}

bool EventSystem::IsPointerOverGameObject() const {
  PointerEventData data(SelfAs<EventSystem>());
  const Vector3 mouse = Input::mousePosition();
  data.position = Vector2(mouse.x, mouse.y);
  std::vector<RaycastResult> results;
  RaycastAll(data, results);
  return !results.empty();
}

}  // namespace engine
