// `RigMappingAsset`: the one shared description of the reference skeleton that rigs are bound
// to: the sixteen joint types with their keypoint chains (links to reference bones), the
// reference bones' names, T-pose positions (metres; the avatar's left, side A, along -x) and
// parents, loaded once from the application's resources ("Rig/RigMapping").
//
// The reference skeleton is the 55-bone SkeletonDefinition: bone names in index order, the fifth
// list is its parent column (-1 for the root), which the IK rig reads by skeleton bone as
// ParentBones. Lookups by joint type and by keypoint are built on first use. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/avatar/RigJointEntry.h"
#include "platform/engine/base/JsonField.h"
#include "platform/engine/base/JsonMathFields.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/ScriptableObject.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigMappingAsset : public engine::ScriptableObject {
 public:
  RigMappingAsset() = default;
  RigMappingAsset(const RigMappingAsset& other) = default;

  // The single loaded copy: when the stored copy is missing or destroyed, the asset is loaded
  // from the resources, checked (Validate) and copied (ScriptableObject::Instantiate), and the
  // copy is kept for the rest of the process. A missing resource makes the copy step throw
  // engine::ArgumentException; an inconsistent one throws InvalidDataError. Later calls return
  // the stored copy. The reference stays valid until the copy is destroyed.
  static RigMappingAsset& Instance();

  // Throws InvalidDataError naming the first inconsistency: the three per-bone lists (names,
  // positions, parents) of different lengths, a parent that does not come before its bone, a
  // link whose bone is outside the lists. Assets the rig code reads pass it.
  void Validate() const;

  const std::vector<RigJointEntry>& Joints() const { return joints_; }
  const std::vector<std::string>& BoneNames() const { return boneNames_; }
  // The third list: each reference bone's body group ("trunk", "left arm", ...), for people
  // reading the asset; nothing in the program reads it.
  const std::vector<std::string>& BoneGroups() const { return boneGroups_; }
  const std::vector<engine::Vector3>& BonePositions() const { return bonePositions_; }
  const std::vector<int32_t>& BoneIds() const { return boneIds_; }
  // The fifth list read by skeleton bone: the parent skeleton bone, -1 for the root.
  const std::vector<int32_t>& ParentBones() const { return boneIds_; }

  // The entry of a joint type (a later entry with the same type replaces an earlier one); throws
  // IndexError for a type the asset does not hold.
  const RigJointEntry& GetJointEntry(int32_t jointType) const;
  // The linked id (reference bone) of a keypoint (later links replace earlier ones); throws
  // IndexError for a keypoint the asset does not hold.
  int32_t GetBoneForKeypoint(int32_t keypoint) const;

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField("joints", &RigMappingAsset::joints_),
                      engine::JsonField("boneNames", &RigMappingAsset::boneNames_),
                      engine::JsonField("boneGroups", &RigMappingAsset::boneGroups_),
                      engine::JsonField("bonePositions", &RigMappingAsset::bonePositions_),
                      engine::JsonField("boneIds", &RigMappingAsset::boneIds_)};
  }

 private:
  std::vector<RigJointEntry> joints_;
  std::vector<std::string> boneNames_;
  std::vector<std::string> boneGroups_;
  std::vector<engine::Vector3> bonePositions_;
  std::vector<int32_t> boneIds_;
  // Built on first use; positions in joints_ (so a copy of the asset stays valid).
  mutable std::optional<std::unordered_map<int32_t, std::size_t>> jointsByType_;
  mutable std::optional<std::unordered_map<int32_t, int32_t>> idsByKeypoint_;
};

}  // namespace appweave
