/*
 * Destroys the meshes of the skinned renderers below the component's object, inactive ones
 * included, and does nothing when there is no object.
 */
#include "app/avatar/AvatarComponent.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace appweave {

void AvatarComponent::ReleaseMeshes() {
  const engine::Ref<engine::GameObject> owner = gameObject();
  if (!owner) return;
  for (const auto& renderer : owner->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    engine::Object::DestroyImmediate(renderer->sharedMesh());
  }
}

}  // namespace appweave
