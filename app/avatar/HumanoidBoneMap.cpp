/*
 * Keeps a one-to-one map from humanoid bones to transforms, with a set of the transforms in use
 * beside it so that Register can refuse a second use without a search.
 */
#include "app/avatar/HumanoidBoneMap.h"

#include "platform/engine/core/ObjectRemap.h"

namespace appweave {

void HumanoidBoneMap::Register(engine::HumanBodyBones bone, const engine::Ref<engine::Transform>& t) {
  if (!t) return;
  if (boneByKind_.contains(bone)) return;
  if (assignedTransforms_.contains(t.get())) return;
  assignedTransforms_.insert(t.get());
  boneByKind_.emplace(bone, t);
}

bool HumanoidBoneMap::TryGetBone(engine::HumanBodyBones bone, engine::Ref<engine::Transform>& t) const {
  const auto it = boneByKind_.find(bone);
  if (it == boneByKind_.end()) return false;
  t = it->second;
  return true;
}

void HumanoidBoneMap::RemapReferences(const engine::ObjectRemap& remap) {
  // The set holds raw pointers, so it is rebuilt from the remapped transforms to stay in step with
  // the map.
  assignedTransforms_.clear();
  for (auto& [bone, t] : boneByKind_) {
    t = remap(t);
    assignedTransforms_.insert(t.get());
  }
}

}  // namespace appweave
