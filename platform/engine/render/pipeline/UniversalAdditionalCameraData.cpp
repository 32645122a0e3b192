/*
 * Finds the pipeline's component on a camera's game object, or adds one whose renderer index
 * starts at -1, so callers can set it straight away.
 */
#include "platform/engine/render/pipeline/UniversalAdditionalCameraData.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"

namespace engine {

Ref<UniversalAdditionalCameraData> GetUniversalAdditionalCameraData(const Camera& camera) {
  const Ref<GameObject> go = camera.gameObject();
  Ref<UniversalAdditionalCameraData> data = go->GetComponent<UniversalAdditionalCameraData>();
  return data ? data : go->AddComponent<UniversalAdditionalCameraData>();
}

}  // namespace engine
