// `BoneHandle`: one recorded bone of a SkeletonPose: its rig transform, its place in the pose's
// flat pre-order bone list, and two free per-bone values. Every accessor acts on the transform;
// a bone's parent is the owner's bone at parentIndex. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class SkeletonPose;

class BoneHandle {
 public:
  BoneHandle(SkeletonPose* owner, engine::Ref<engine::Transform> transform, int32_t index,
             int32_t parentIndex)
      : owner_(owner), transform_(std::move(transform)), index_(index), parentIndex_(parentIndex) {}

  SkeletonPose* Owner() const { return owner_; }
  const engine::Ref<engine::Transform>& Transform() const { return transform_; }
  int32_t Index() const { return index_; }
  int32_t ParentIndex() const { return parentIndex_; }
  const std::vector<int32_t>& Children() const { return children_; }
  // The transform's name.
  const std::string& Name() const { return transform_->name(); }
  // The owner's bone at parentIndex; null when parentIndex is -1.
  const BoneHandle* Parent() const;
  // The bone at entry k of the children; null when k is not below ChildCount().
  const BoneHandle* GetChild(int32_t k) const;
  int32_t ChildCount() const { return static_cast<int32_t>(children_.size()); }
  // Distance in metres between the parent's world position and this bone's; 0 without parent.
  float LengthToParent() const;

  engine::Vector3 GetWorldPosition() const { return transform_->position(); }
  void SetWorldPosition(engine::Vector3 value) const { transform_->SetPosition(value); }
  engine::Vector3 GetLocalPosition() const { return transform_->localPosition(); }
  void SetLocalPosition(engine::Vector3 value) const { transform_->SetLocalPosition(value); }
  engine::Quaternion GetWorldRotation() const { return transform_->rotation(); }
  void SetWorldRotation(engine::Quaternion value) const { transform_->SetRotation(value); }
  engine::Quaternion GetLocalRotation() const { return transform_->localRotation(); }
  void SetLocalRotation(engine::Quaternion value) const { transform_->SetLocalRotation(value); }
  // Rigid (unit-scale) world and local matrices.
  engine::Matrix4x4 GetWorldMatrix() const;
  engine::Matrix4x4 GetLocalMatrix() const;
  // Position = translation column; rotation = MatrixUtil::ExtractRotation of the matrix.
  void SetWorldMatrix(const engine::Matrix4x4& matrix) const;
  void SetLocalMatrix(const engine::Matrix4x4& matrix) const;

  engine::Vector3 UserPositionA() const { return userPositionA_; }
  void SetUserPositionA(engine::Vector3 value) { userPositionA_ = value; }
  engine::Vector3 UserPositionB() const { return userPositionB_; }
  void SetUserPositionB(engine::Vector3 value) { userPositionB_ = value; }

 private:
  friend class SkeletonPose;

  SkeletonPose* owner_;
  engine::Ref<engine::Transform> transform_;
  engine::Vector3 userPositionA_ = engine::Vector3::zero;
  engine::Vector3 userPositionB_ = engine::Vector3::zero;
  // A free per-bone value without accessors, kept for the record's shape.
  engine::Quaternion userRotation_ = engine::Quaternion::identity;
  int32_t index_;
  int32_t parentIndex_;
  std::vector<int32_t> children_;
};

}  // namespace appweave
