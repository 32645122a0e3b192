// LimbSolverB: the offset pre-step and the head pass. Offsets are authored against the target
// rig's rest pose and carried into the current pose: a bone's rest-space correction R^-1 A,
// expressed in its rest local frame, goes between its rest local matrix and its current deviation
// from it (Lr (R^-1 A) Lr^-1 L), so the same numbers give the same correction in any pose and zero
// offsets change nothing. Some offsets carry limb targets along with their bone.
#include <algorithm>

#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen2/LimbSolverB.h"
#include "app/solver_gen2/RigProfileBaseB.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Carry flags: the trunk end and both arm targets (slots 2 and 3); the legs stay.
constexpr int32_t kCarryTrunkAndArms = 1 | 8 | 16;
constexpr int32_t kCarryTrunk = 1;

// bone's new local: the rest-space correction R^-1 A inserted before its deviation from rest.
void InsertRestCorrection(PoseHierarchy& work, const PoseHierarchy& rest, int32_t bone, const Matrix4x4& A) {
  const Matrix4x4& R = rest.GlobalRef(bone);
  const Matrix4x4& Lr = rest.LocalRef(bone);
  work.SetLocalMatrix(bone, Lr * (R.inverse() * A) * (Lr.inverse() * work.LocalRef(bone)));
  work.UpdateGlobalsFrom(bone);
}

// The rest-space matrix of an offset and rotation given in the bone's own rest axes.
Matrix4x4 InRestAxes(const Matrix4x4& R, Vector3 offset, Vector3 euler) {
  const Quaternion qR = R.rotation();
  return Matrix4x4::TRS(R.GetPosition() + qR * offset, qR * Quaternion::Euler(euler), MatrixUtil::ExtractScale(R));
}

}  // namespace

void LimbSolverB::ApplyOffsets(LimbTargetsB& targets, PoseHierarchy& work) {
  ApplyRootOffset(work, targets);
  ApplySpineOffsets(work, targets);
  AdjustLimbTarget(1, states_[0], targets);
  AdjustLimbTarget(2, states_[1], targets);
  AdjustLimbTarget(4, states_[2], targets);
  AdjustLimbTarget(5, states_[3], targets);
  const auto& clavicles = State.Clavicles();
  ApplyClavicleOffset(*clavicles[0], rig_.ClavicleIndexA(), work, targets, 2);
  ApplyClavicleOffset(*clavicles[1], rig_.ClavicleIndexB(), work, targets, 3);
  ApplyBoneLocalOffset(clavicles[0]->LocalPosition, clavicles[0]->LocalRotation, rig_.ClavicleIndexA(), work);
  ApplyBoneLocalOffset(clavicles[1]->LocalPosition, clavicles[1]->LocalRotation, rig_.ClavicleIndexB(), work);
  const auto& upperLegs = State.UpperLegs();
  ApplyBoneLocalOffset(upperLegs[0]->Position, upperLegs[0]->Rotation, rig_.UpperLegIndexA(), work);
  ApplyBoneLocalOffset(upperLegs[1]->Position, upperLegs[1]->Rotation, rig_.UpperLegIndexB(), work);
}

void LimbSolverB::ApplyLocalOffset(int32_t bone, PoseHierarchy& work, LimbTargetsB* targets, int32_t carryFlags,
                                   const VectorPairB& offset) {
  const Matrix4x4 T = Matrix4x4::TRS(offset.First, Quaternion::Euler(offset.Second), Vector3::one);
  const Matrix4x4 G = work.GlobalRef(bone);
  work.SetLocalMatrix(bone, work.LocalRef(bone) * T);
  if (targets != nullptr) targets->MoveWith(carryFlags, G, G * T);
}

void LimbSolverB::ApplyRootOffset(PoseHierarchy& work, LimbTargetsB& targets) {
  const int32_t root = trunk_->RootBone();
  if (root == -1) return;
  ApplyLocalOffset(root, work, &targets, kCarryTrunkAndArms, State.Trunk()->BaseOffset);
  work.UpdateGlobalsFrom(root);
}

void LimbSolverB::ApplySpineOffsets(PoseHierarchy& work, LimbTargetsB& targets) {
  // Entry i belongs to chain bone i + 1 (the root has the root offset); extra entries are ignored.
  const auto& chain = trunk_->Chain();
  const auto& offsets = State.SpineOffsets();
  const std::size_t count = chain.empty() ? 0 : std::min(offsets.size(), chain.size() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t bone = chain[i + 1];
    ApplyLocalOffset(bone, work, &targets, kCarryTrunk, offsets[i]);
    // The next chain bone's subtree is recomputed by its own offset; after the last offset the
    // whole subtree, so no bone above it keeps a stale global.
    if (i + 1 < count) {
      work.VisitDescendants(bone, chain[i + 2]);
    } else {
      work.UpdateGlobalsFrom(bone);
    }
  }
}

void LimbSolverB::AdjustLimbTarget(int32_t limbType, const LimbSolveStateB* state, LimbTargetsB& targets) {
  if (state == nullptr) return;
  const auto k = static_cast<std::size_t>(SlotOfLimbType(limbType));
  const LimbEndOffsetB& e = *State.LimbEnds()[k];
  const Matrix4x4& R = rig_.RestPose()->GlobalRef(state->TargetEndBone());
  const Vector3 t = R.GetPosition();
  const Quaternion qP = Quaternion::Euler(e.PivotRotation);
  // A turn about the end bone's rest position and a pivot shift, in its rest frame.
  const Matrix4x4 M1 = Matrix4x4::TRS(qP * (-t) + t + e.PivotPosition, qP, Vector3::one);
  const Matrix4x4 W = R.inverse() * M1 * R;
  const Matrix4x4 F = Matrix4x4::TRS(targets.Positions[k], targets.Rotations[k], Vector3::one) * W;
  targets.Positions[k] = F.GetPosition() + e.TargetPosition;
  targets.Rotations[k] = Quaternion::Euler(e.TargetRotation) * F.rotation();
}

void LimbSolverB::ApplyClavicleOffset(const ClavicleOffsetB& offset, int32_t bone, PoseHierarchy& work,
                                      LimbTargetsB& targets, int32_t k) const {
  if (bone == -1) return;
  const PoseHierarchy& rest = *rig_.RestPose();
  const Matrix4x4& R = rest.GlobalRef(bone);
  const Matrix4x4 A = Matrix4x4::TRS(R.GetPosition() + offset.Position, Quaternion::Euler(offset.Rotation) * R.rotation(),
                                     MatrixUtil::ExtractScale(R));
  const auto slot = static_cast<std::size_t>(k);
  // The arm's target rides on the clavicle: held in its frame across the change.
  const Matrix4x4 inverse = work.GlobalRef(bone).inverse();
  const Vector3 localPosition = inverse.MultiplyPoint3x4(targets.Positions[slot]);
  const Quaternion localRotation = inverse.rotation() * targets.Rotations[slot];
  InsertRestCorrection(work, rest, bone, A);
  const Matrix4x4& moved = work.GlobalRef(bone);
  targets.Positions[slot] = moved.MultiplyPoint3x4(localPosition);
  targets.Rotations[slot] = moved.rotation() * localRotation;
}

void LimbSolverB::ApplyBoneLocalOffset(Vector3 offset, Vector3 euler, int32_t bone, PoseHierarchy& work) const {
  if (bone == -1) return;
  const PoseHierarchy& rest = *rig_.RestPose();
  InsertRestCorrection(work, rest, bone, InRestAxes(rest.GlobalRef(bone), offset, euler));
}

void LimbSolverB::ApplyHeadOffset(PoseHierarchy& work, Quaternion headStart) const {
  if (headBone_ == -1) return;
  const PoseHierarchy& rest = *rig_.RestPose();
  const Matrix4x4 P = work.GetGlobalMatrix(rig_.Parents()[static_cast<std::size_t>(headBone_)]);
  const Matrix4x4& R = rest.GlobalRef(headBone_);
  const HeadOffsetB& head = *State.Head();
  const Matrix4x4 A = InRestAxes(R, head.Position, head.Rotation);
  // Follow 1 keeps the solved rotation, 0 returns to the rotation before the limb solver ran.
  const Matrix4x4& G = work.GlobalRef(headBone_);
  const Quaternion qS = Quaternion::Slerp(headStart, G.rotation(), head.FollowWeight);
  const Matrix4x4 G2 = Matrix4x4::TRS(G.GetPosition(), qS, MatrixUtil::ExtractScale(G));
  const Matrix4x4& Lr = rest.LocalRef(headBone_);
  work.SetLocalMatrix(headBone_, Lr * (R.inverse() * A) * Lr.inverse() * (P.inverse() * G2));
  work.UpdateGlobalsFrom(headBone_);
}

}  // namespace appweave
