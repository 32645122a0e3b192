/*
 * Twists a bound limb about the line from its start bone to its end bone, then sets how much of
 * that turn the end bone keeps. Bind must run first: it stores the slot, the chain indices and the
 * usable flag that Apply tests. Apply expects current globals and refreshes the subtrees it
 * changes.
 */
#include "app/solver_gen1/LimbTwistA.h"

#include <cmath>

#include "app/foundation/MatrixUtil.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

bool LimbTwistA::Bind(RigProfilePlain& profile) {
  usable_ = false;
  profile_ = &profile;
  slot_ = profile.GetJointSlot(limbType_);
  chainStartIndex_ = slot_->ChainStartIndex();
  chainEndIndex_ = slot_->ChainEndIndex();
  const auto count = static_cast<int32_t>(slot_->BoneIndices().size());
  usable_ = count > 0 && chainStartIndex_ >= 0 && chainEndIndex_ >= 0 && chainStartIndex_ < count &&
            chainEndIndex_ < count;
  return true;
}

void LimbTwistA::Apply(PoseHierarchy& working) const {
  // The negated comparison also stops a NaN angle.
  if (!usable_ || !(std::fabs(twist_.TwistAngle) >= 0.0001f)) return;
  const auto bones = slot_->BoneIndices();
  const int s = bones[static_cast<size_t>(chainStartIndex_)];
  const int e = bones[static_cast<size_t>(chainEndIndex_)];
  const Matrix4x4 Gs = working.GlobalRef(s);
  const Matrix4x4 Ge = working.GlobalRef(e);
  const Vector3 axis = (Ge.GetPosition() - Gs.GetPosition()).normalized();
  if (axis == Vector3::zero) return;
  const Quaternion q = Quaternion::AngleAxis(twist_.TwistAngle, axis);
  const auto& parents = profile_->ParentIndices();

  // Turning in place about an axis that passes through the end bone leaves that bone's position
  // unchanged.
  const Matrix4x4 Ns = Matrix4x4::TRS(Gs.GetPosition(), q * Gs.rotation(), MatrixUtil::ExtractScale(Gs));
  working.SetLocalMatrix(s, working.GlobalRef(parents[static_cast<size_t>(s)]).inverse() * Ns);
  working.UpdateGlobalsFrom(s);

  const Matrix4x4 Ge2 = working.GlobalRef(e);
  // Ge was copied before the twist, so with EndFollow 0.5 a 60 degree twist leaves the end bone
  // turned by 30.
  const Quaternion r = Quaternion::Slerp(Ge.rotation(), Ge2.rotation(), twist_.EndFollow);
  const Matrix4x4 Ne = Matrix4x4::TRS(Ge2.GetPosition(), r, MatrixUtil::ExtractScale(Ge2));
  working.SetLocalMatrix(e, working.GlobalRef(parents[static_cast<size_t>(e)]).inverse() * Ne);
  working.UpdateGlobalsFrom(e);
}

}  // namespace appweave
