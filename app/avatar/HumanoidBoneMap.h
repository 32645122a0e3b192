// `HumanoidBoneMap`: on an avatar's root object, the transform of each humanoid bone of a model
// whose importer knows them (the VRM import); the bone-name matcher seeds its search with it.
// The first registration wins on both sides: no transform stands for two bones and no bone has
// two transforms. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>

#include "platform/engine/animation/HumanBodyBones.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

class HumanoidBoneMap : public engine::Component {
 public:
  HumanoidBoneMap() = default;
  HumanoidBoneMap(const HumanoidBoneMap& other) = default;
  ~HumanoidBoneMap() override = default;
  void RemapReferences(const engine::ObjectRemap& remap) override;

  // Ignores a missing transform, a bone that already has one and a transform already registered
  // for another bone; otherwise registers t for bone.
  void Register(engine::HumanBodyBones bone, const engine::Ref<engine::Transform>& t);
  // The transform of bone; false (t untouched) for an unregistered bone.
  bool TryGetBone(engine::HumanBodyBones bone, engine::Ref<engine::Transform>& t) const;
  int32_t Count() const { return static_cast<int32_t>(boneByKind_.size()); }

 private:
  std::map<engine::HumanBodyBones, engine::Ref<engine::Transform>> boneByKind_;
  std::unordered_set<const engine::Transform*> assignedTransforms_;
};

}  // namespace appweave
