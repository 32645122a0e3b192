// `RestPoseSolver`: the rig component on every avatar's root object. ComputeRestPose finds the
// skeleton below the object (the armature beside the skinned meshes), records every bone in
// depth-first pre-order (transform, name, parent, local transform) and builds a PoseMirror from
// the record. Afterwards the component puts the rig back into that rest pose, applies whole poses
// of local positions and rotations (optionally mirrored left to right) and answers bone-index and
// bone-name queries.
//
// The bone index is the position in the pre-order bone list: bone 0 is the root bone and every
// parent index is smaller than its child's. World matrices are relative to the root bone's parent
// (the root's world matrix is its local matrix). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/avatar/PoseMirror.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RestPoseSolver : public engine::Component {
 public:
  RestPoseSolver() = default;
  // Copies the record; object copies then point the bones at the copied tree (RemapReferences).
  RestPoseSolver(const RestPoseSolver& other);
  ~RestPoseSolver() override = default;
  void RemapReferences(const engine::ObjectRemap& remap) override;

  // Captures the rest pose. With rootName, the root is the transform Transform::Find gives for
  // it below this object, and no skeleton-set filter is used; without, the root is the child of
  // this object, within CollectSkeletonSet, with the largest subtree (the first one on a tie).
  // With prefix, bones whose names do not start with prefix + ':' are left out with their
  // subtrees. Returns false when no root is found (the previous capture stays); true otherwise,
  // also when building the mirror failed (the error is logged and Mirror() is null).
  bool ComputeRestPose(std::optional<std::string_view> rootName = std::nullopt,
                       std::optional<std::string_view> prefix = std::nullopt);
  // Every captured bone back to its captured local position and rotation (scales untouched).
  void ApplyRestPose();
  // One local position and rotation per bone. mirrored (with a mirror) reflects the pose left to
  // right through the mirror; a mirrored call with another count than the bone count throws
  // InvalidDataError before touching a bone. An unmirrored call with fewer entries than bones
  // throws InvalidDataError too. Allocation-free once warm.
  void ApplyPose(std::span<const engine::Vector3> positions, std::span<const engine::Quaternion> rotations,
                 bool mirrored);

  // The captured bone index of t; throws IndexError for a transform that was not captured.
  int32_t IndexOfTransform(const engine::Ref<engine::Transform>& t) const;
  // The same, -1 for a transform that was not captured (or a missing one).
  int32_t TryIndexOfTransform(const engine::Ref<engine::Transform>& t) const;
  // The first bone whose name equals name (ordinal), -1 when none.
  int32_t IndexOfName(std::string_view name) const;
  // Ordinal, case-sensitive.
  bool ContainsName(std::string_view name) const;

  const std::vector<engine::Ref<engine::Transform>>& Bones() const { return bones_; }
  const std::vector<int32_t>& ParentIndices() const { return parentIndices_; }
  const std::vector<engine::Matrix4x4>& LocalMatrices() const { return localMatrices_; }
  const std::vector<engine::Matrix4x4>& WorldMatrices() const { return worldMatrices_; }
  const std::vector<std::string>& BoneNames() const { return boneNames_; }
  const std::vector<engine::Vector3>& LocalPositions() const { return localPositions_; }
  const std::vector<engine::Quaternion>& LocalRotations() const { return localRotations_; }
  const std::vector<engine::Vector3>& LocalScales() const { return localScales_; }
  const std::shared_ptr<PoseMirror>& Mirror() const { return mirror_; }
  const std::string& BoneNamesJoined() const { return boneNamesJoined_; }
  void SetBoneNamesJoined(std::string value) { boneNamesJoined_ = std::move(value); }
  int32_t BoneCount() const { return static_cast<int32_t>(bones_.size()); }

  // The transforms that form the skeleton below top: each subtree holding bones of the skinned
  // renderers but no renderer and no renderer's ancestor, with the chain above it up to top.
  static std::unordered_set<const engine::Transform*> CollectSkeletonSet(engine::Transform& top);
  // 1 plus the counts of all children.
  static int32_t CountSubtree(const engine::Transform& t);

 private:
  // Records root and its subtree (pre-order) as bones, skipping nodes (with their subtrees)
  // outside set or without the prefix.
  void CaptureBones(engine::Transform& root, std::string_view prefix,
                    const std::unordered_set<const engine::Transform*>* set);

  std::vector<engine::Ref<engine::Transform>> bones_;
  std::vector<int32_t> parentIndices_;
  std::vector<engine::Matrix4x4> localMatrices_;
  std::unordered_map<const engine::Transform*, int32_t> boneIndexByTransform_;
  std::vector<engine::Matrix4x4> worldMatrices_;
  std::vector<std::string> boneNames_;
  std::vector<engine::Vector3> localPositions_;
  std::vector<engine::Quaternion> localRotations_;
  std::vector<engine::Vector3> localScales_;
  std::shared_ptr<PoseMirror> mirror_;
  std::string boneNamesJoined_;
  std::vector<engine::Matrix4x4> poseScratch_;
  std::vector<engine::Matrix4x4> mirroredScratch_;
};

}  // namespace appweave
