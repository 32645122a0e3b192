#pragma once
// What a renderer is made from: its features, in order, and the layers its own opaque and
// transparent drawing takes. SetDirty asks the pipeline to make the renderer anew before its next
// camera (its features are disposed and created again). Main thread only.

#include <cstdint>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/ScriptableObject.h"
#include "platform/engine/render/pipeline/ScriptableRendererFeature.h"

namespace engine {

class ScriptableRendererData : public ScriptableObject {
 public:
  ScriptableRendererData() = default;
  ~ScriptableRendererData() override = default;

  std::vector<Ref<ScriptableRendererFeature>>& rendererFeatures() { return features_; }
  const std::vector<Ref<ScriptableRendererFeature>>& rendererFeatures() const { return features_; }

  int32_t opaqueLayerMask() const { return opaqueLayerMask_; }
  void SetOpaqueLayerMask(int32_t mask) { opaqueLayerMask_ = mask; }
  int32_t transparentLayerMask() const { return transparentLayerMask_; }
  void SetTransparentLayerMask(int32_t mask) { transparentLayerMask_ = mask; }

  void SetDirty() { invalidated_ = true; }
  bool isInvalidated() const { return invalidated_; }
  // The renderer made from the data takes it as it stands now.
  void ClearDirty() { invalidated_ = false; }

 private:
  std::vector<Ref<ScriptableRendererFeature>> features_;
  int32_t opaqueLayerMask_ = -1;
  int32_t transparentLayerMask_ = -1;
  bool invalidated_ = false;
};

}  // namespace engine
