#pragma once
// What the scriptable pipeline reads of a camera beyond the camera itself: which of the pipeline
// asset's renderers draws it. A component on the camera's game object. Main thread only.

#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"

namespace engine {

class Camera;

class UniversalAdditionalCameraData final : public Component {
 public:
  UniversalAdditionalCameraData() = default;
  UniversalAdditionalCameraData(const UniversalAdditionalCameraData& other) = default;

  // Index into the pipeline asset's renderer list; -1 (the start) is the asset's default.
  void SetRenderer(int index) { rendererIndex_ = index; }
  int rendererIndex() const { return rendererIndex_; }

 private:
  int rendererIndex_ = -1;
};

// The camera's additional data, added to its game object when it has none.
Ref<UniversalAdditionalCameraData> GetUniversalAdditionalCameraData(const Camera& camera);

}  // namespace engine
