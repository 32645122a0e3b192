#include "platform/engine/render/SkinnedMeshRenderer.h"

#include "platform/engine/core/ObjectRemap.h"

namespace engine {

void SkinnedMeshRenderer::RemapReferences(const ObjectRemap& remap) {
  for (Ref<Transform>& bone : bones_) bone = remap(bone);
  rootBone_ = remap(rootBone_);
}

}  // namespace engine
