/*
 * Flips a component's enabled flag and combines it with the owner's active state; the hook runs
 * last, so overrides already see the new flag.
 */
#include "platform/engine/core/Behaviour.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/SceneRevision.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  SceneRevision::Bump();
  OnEnabledChanged();
}

bool Behaviour::isActiveAndEnabled() const {
  if (!enabled_ || IsDestroyed()) return false;
  const Ref<GameObject> go = gameObject();
  return go && go->activeInHierarchy();
}

}  // namespace engine
