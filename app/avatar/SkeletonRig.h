// `SkeletonRig`: a skeleton component for rigs that show a pose rather than receive one (an
// avatar's display skeleton). It records its transforms as a flat pre-order list of BoneRecord,
// keeps each bone's rest local position, copies the pose of a SkeletonPose onto its transforms
// and stretches per-bone visual objects to the current bone lengths. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/SkeletonPose.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class SkeletonRig;

class BoneRecord {
 public:
  BoneRecord(SkeletonRig* owner, engine::Ref<engine::Transform> transform, int32_t index, int32_t parentIndex)
      : owner_(owner), transform_(std::move(transform)), index_(index), parentIndex_(parentIndex) {}

  SkeletonRig* Owner() const { return owner_; }
  const engine::Ref<engine::Transform>& Transform() const { return transform_; }
  const std::string& Name() const { return transform_->name(); }
  int32_t Index() const { return index_; }
  int32_t ParentIndex() const { return parentIndex_; }
  const std::vector<int32_t>& Children() const { return children_; }
  // Null when parentIndex is -1.
  const BoneRecord* Parent() const;
  // Null when k is not below the number of children.
  const BoneRecord* GetChild(int32_t k) const;

 private:
  friend class SkeletonRig;
  SkeletonRig* owner_;
  engine::Ref<engine::Transform> transform_;
  int32_t index_;
  int32_t parentIndex_;
  std::vector<int32_t> children_;
};

class SkeletonRig : public engine::Component {
 public:
  // A bone's visual is its child named after the bone with this suffix.
  static constexpr std::string_view kVisualSuffix = "_Visual";

  SkeletonRig() = default;
  SkeletonRig(const SkeletonRig& other);
  ~SkeletonRig() override = default;
  void RemapReferences(const engine::ObjectRemap& remap) override;

  // The walk of SkeletonPose::Init (pre-order from the own transform, filter members only, parent
  // = nearest recorded ancestor), then CaptureRestOffsets.
  void Init(std::optional<std::span<const engine::Ref<engine::Transform>>> filter);
  // The other rig's bone names, found in this rig by name: the same bones in the same order.
  void BindByNames(const SkeletonRig& other);
  // As SkeletonPose::FindTransformByName (same walk, same not-found message).
  engine::Ref<engine::Transform> FindTransformByName(std::string_view name) const;
  // The first active transform under root (root included), in hierarchy order, named name.
  static engine::Ref<engine::Transform> FindChildByName(const engine::Ref<engine::Transform>& root,
                                                        std::string_view name);
  // A bare copy of the rig (as SkeletonPose::CreateCopy, without a component); returns the copy
  // root.
  engine::Ref<engine::Transform> CreateCopy() const;
  void CaptureRestOffsets();

  // Bone 0 takes the source bone 0's local position and rotation; then every bone i from 1 below
  // the source's bone count takes its local rotation, and (bone 1 always, the others when
  // copyPositions) its local position divided by s, the y scale of this rig's bone 0, so copied
  // offsets keep the source's world distances. A zero or non-finite s counts as 1. A missing or
  // destroyed source does nothing. Allocation-free.
  void CopyPoseFrom(const engine::Ref<SkeletonPose>& source, bool copyPositions);
  // Finger bones keep their rest offsets, every other bone i takes offsets[i]; then the visuals.
  void ApplyBoneOffsets(std::span<const engine::Vector3> offsets);
  void ApplyVisualScales();
  engine::Vector3 VisualScale(int32_t bone) const;
  // Current local length over rest offset length; 1 when the rest offset is shorter than 1e-6.
  float BoneLengthRatio(int32_t bone) const;
  // Sum of current local lengths over sum of rest lengths from lower up to upper (an ancestor of
  // lower, or lower itself); 1 for a rest chain of zero length. Throws InvalidOperationError when
  // upper is not an ancestor.
  float ChainLengthRatio(int32_t upper, int32_t lower) const;

  std::span<const BoneRecord> Bones() const { return bones_; }
  int32_t BoneCount() const { return static_cast<int32_t>(bones_.size()); }
  const std::vector<engine::Vector3>& RestOffsets() const { return restOffsets_; }

 private:
  const BoneRecord& BoneAt(int32_t bone) const;

  std::vector<BoneRecord> bones_;
  std::vector<engine::Vector3> restOffsets_;
};

}  // namespace appweave
