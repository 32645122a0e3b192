/*
 * Loads the reference skeleton once, checks it and answers lookups by joint type and keypoint.
 * Validate runs on the loaded asset before it is copied, so range errors surface there rather than
 * in later lookups. The two lookups each build a hash map on their first call and keep it, so
 * later changes to the joint list would not show in them.
 */
#include "app/avatar/RigMappingAsset.h"

#include <string>

#include "app/avatar/data/BoneNameLiterals.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/Resources.h"

namespace appweave {

RigMappingAsset& RigMappingAsset::Instance() {
  // The design's one process-wide copy; main thread only, like every engine object.
  static engine::Ref<RigMappingAsset> stored;
  if (!stored) {
    const engine::Ref<RigMappingAsset> loaded =
        engine::Resources::Load<RigMappingAsset>(BoneNameLiterals::kRigMappingResourcePath);
    // A null load skips the check and reaches Instantiate, which throws. Since stored is assigned
    // last, a throw from either step leaves it unset and the next call loads again.
    if (loaded) loaded->Validate();
    stored = engine::ScriptableObject::Instantiate(loaded);
  }
  return *stored;
}

void RigMappingAsset::Validate() const {
  const auto fail = [](const std::string& what) {
    throw InvalidDataError("rig mapping asset: " + what);
  };
  const std::size_t count = boneNames_.size();
  // The body group list is not compared, so its length may differ.
  if (bonePositions_.size() != count || boneIds_.size() != count) {
    fail("bone names, positions and parents differ in length (" + std::to_string(count) + ", " +
         std::to_string(bonePositions_.size()) + ", " + std::to_string(boneIds_.size()) + ")");
  }
  for (std::size_t bone = 0; bone < count; ++bone) {
    const int32_t parent = boneIds_[bone];
    // Bone 3 may have parent -1 to 2, and bone 0 only -1. This rules out cycles and lets one
    // forward pass handle parents before children.
    if (parent < -1 || parent >= static_cast<int32_t>(bone)) {
      fail("bone " + std::to_string(bone) + " has parent " + std::to_string(parent) +
           ", which does not come before it");
    }
  }
  for (const RigJointEntry& entry : joints_) {
    for (const RigJointLink& link : entry.Links()) {
      if (link.LinkedId() < 0 || link.LinkedId() >= static_cast<int32_t>(count)) {
        fail("joint type " + std::to_string(entry.JointType()) + " links bone " +
             std::to_string(link.LinkedId()) + ", outside the " + std::to_string(count) +
             " reference bones");
      }
    }
  }
}

const RigJointEntry& RigMappingAsset::GetJointEntry(int32_t jointType) const {
  if (!jointsByType_) {
    std::unordered_map<int32_t, std::size_t> byType;
    for (std::size_t i = 0; i < joints_.size(); ++i) byType[joints_[i].JointType()] = i;
    jointsByType_ = std::move(byType);
  }
  const auto it = jointsByType_->find(jointType);
  if (it == jointsByType_->end()) {
    throw IndexError("rig mapping asset: no entry for joint type " + std::to_string(jointType));
  }
  return joints_[it->second];
}

int32_t RigMappingAsset::GetBoneForKeypoint(int32_t keypoint) const {
  if (!idsByKeypoint_) {
    std::unordered_map<int32_t, int32_t> byKeypoint;
    for (const RigJointEntry& entry : joints_) {
      // The map spans all joint types, so a keypoint repeated under another type also takes the
      // later link's bone.
      for (const RigJointLink& link : entry.Links()) byKeypoint[link.Keypoint()] = link.LinkedId();
    }
    idsByKeypoint_ = std::move(byKeypoint);
  }
  const auto it = idsByKeypoint_->find(keypoint);
  if (it == idsByKeypoint_->end()) {
    throw IndexError("rig mapping asset: no link for keypoint " + std::to_string(keypoint));
  }
  return it->second;
}

}  // namespace appweave
