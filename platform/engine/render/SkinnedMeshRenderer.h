#pragma once
// Draws a mesh deformed by a list of bone transforms. Plain data for now: the bone list (entries
// may be missing, as in imported models), and the root bone that bounds the mesh. Copies made by
// Object::Instantiate point the bones at the copied tree. Main thread only.

#include <utility>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other) = default;
  ~SkinnedMeshRenderer() override = default;

  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  const Ref<Transform>& rootBone() const { return rootBone_; }
  void SetRootBone(Ref<Transform> rootBone) { rootBone_ = std::move(rootBone); }

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
};

}  // namespace engine
