/*
 * Lets one bone of a skeleton reach its relatives and its transform. Relatives are stored as
 * indices into the owner's bone list, so lookups need the owner alive, and matrices go straight to
 * and from the transform without caching.
 */
#include "app/avatar/BoneHandle.h"

#include "app/avatar/SkeletonPose.h"
#include "app/foundation/MatrixUtil.h"
#include "app/foundation/TransformUtil.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Vector3;

const BoneHandle* BoneHandle::Parent() const {
  // A negative index marks a bone without a parent, for which LengthToParent gives 0.
  if (parentIndex_ < 0) return nullptr;
  return &owner_->Bones()[static_cast<size_t>(parentIndex_)];
}

const BoneHandle* BoneHandle::GetChild(int32_t k) const {
  if (k < 0 || k >= ChildCount()) return nullptr;
  return &owner_->Bones()[static_cast<size_t>(children_[static_cast<size_t>(k)])];
}

float BoneHandle::LengthToParent() const {
  const BoneHandle* parent = Parent();
  if (parent == nullptr) return 0.0f;
  return Vector3::Distance(parent->GetWorldPosition(), GetWorldPosition());
}

Matrix4x4 BoneHandle::GetWorldMatrix() const { return TransformUtil::WorldTrsMatrix(transform_, true); }

Matrix4x4 BoneHandle::GetLocalMatrix() const { return TransformUtil::LocalTrsMatrix(transform_, true); }

// Only translation and rotation are applied; any scale in the matrix is not written to the
// transform.
void BoneHandle::SetWorldMatrix(const Matrix4x4& matrix) const {
  transform_->SetPosition(MatrixUtil::GetTranslation(matrix));
  transform_->SetRotation(MatrixUtil::ExtractRotation(matrix));
}

void BoneHandle::SetLocalMatrix(const Matrix4x4& matrix) const {
  transform_->SetLocalPosition(MatrixUtil::GetTranslation(matrix));
  transform_->SetLocalRotation(MatrixUtil::ExtractRotation(matrix));
}

}  // namespace appweave
