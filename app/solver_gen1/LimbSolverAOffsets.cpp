// LimbSolverA: the body offset steps. Each offsets a bone (or a limb target) relative to the target
// rig's rest pose and carries that offset into the current pose; zero offsets change nothing.
#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen1/LimbSolverA.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

Quaternion E(Vector3 eulerDeg) { return Quaternion::Euler(eulerDeg); }

// The desired rest-space matrix of a bone-frame offset (position p and Euler e in the bone's frame).
Matrix4x4 BoneFrameTarget(const Matrix4x4& R0, Vector3 p, Vector3 e) {
  // Both offsets use the bone's rest axes: r turns p, and e multiplies on the right. A zero offset
  // rebuilds the rest matrix, which OffsetBoneInRestFrame turns into no change.
  const Quaternion r = R0.rotation();
  return Matrix4x4::TRS(R0.GetPosition() + r * p, r * E(e), MatrixUtil::ExtractScale(R0));
}

}  // namespace

// The trunk goes first because it carries targets along; each limb's own target offset then builds
// on the moved target, and the first clavicle pass carries slots 2 and 3 with those offsets
// included. The later clavicle and leg passes move bones without their targets. The globals of
// working must be current on entry.
void LimbSolverA::ApplyOffsetSteps(LimbTargetSet& targets, PoseHierarchy& working) {
  ApplyTrunkBaseOffset(working, targets);
  ApplyTrunkBoneOffsets(working, targets);
  ApplyLimbTargetOffset(1, limbs_[0], targets);
  ApplyLimbTargetOffset(2, limbs_[1], targets);
  ApplyLimbTargetOffset(4, limbs_[2], targets);
  ApplyLimbTargetOffset(5, limbs_[3], targets);
  const auto& parents = State.ArmParents();
  ApplyArmParentOffset(*(*parents)[0], rig_.ClavicleBoneA(), working, targets.Positions[2], targets.Rotations[2]);
  ApplyArmParentOffset(*(*parents)[1], rig_.ClavicleBoneB(), working, targets.Positions[3], targets.Rotations[3]);
  ApplyArmParentLocalOffset(*(*parents)[0], rig_.ClavicleBoneA(), working);
  ApplyArmParentLocalOffset(*(*parents)[1], rig_.ClavicleBoneB(), working);
  const auto& legs = State.LegStarts();
  ApplyLegStartOffset(*(*legs)[0], rig_.LegRootBoneA(), working);
  ApplyLegStartOffset(*(*legs)[1], rig_.LegRootBoneB(), working);
}

// O multiplies on the right, so the offset acts in the bone's own axes. G * O is the new global
// only while G agrees with the stored locals, and the callers refresh the globals below the bone
// afterwards.
void LimbSolverA::ApplyBoneOffset(int32_t bone, PoseHierarchy& working, LimbTargetSet& targets, int32_t flags,
                                  const VectorPairA& offset) const {
  if (bone == -1) return;
  const Matrix4x4 G = working.GlobalRef(bone);
  const Matrix4x4 O = Matrix4x4::TRS(offset.First, E(offset.Second), Vector3::one);
  working.SetLocalMatrix(bone, working.LocalRef(bone) * O);
  targets.ApplyBoneChange(flags, G, G * O);
}

void LimbSolverA::ApplyTrunkBaseOffset(PoseHierarchy& working, LimbTargetSet& targets) const {
  const int32_t base = trunkSolver_->BaseBone();
  if (base == -1) return;
  // The trunk end and both arm targets move with the base; the legs stay.
  ApplyBoneOffset(base, working, targets, 25, State.TrunkOffsets->BaseOffset);
  working.UpdateGlobalsFrom(base);
}

void LimbSolverA::ApplyTrunkBoneOffsets(PoseHierarchy& working, LimbTargetSet& targets) const {
  const auto& bones = trunkSolver_->Bones();
  const auto& offsets = State.TrunkOffsets->BoneOffsets;
  if (!offsets) return;
  // Offset i belongs to bone i + 1, since the base has its own. With 4 trunk bones and 3 offsets,
  // i runs from 0 to 2 and reaches bones 1 to 3; a fourth offset is ignored. Flag 1 carries only
  // the trunk end, so the arm targets stay put.
  for (size_t i = 0; i < offsets->size() && i + 1 < bones.size(); ++i) {
    ApplyBoneOffset(bones[i + 1], working, targets, 1, (*offsets)[i]);
    const bool nextIsOffset = i + 1 < offsets->size() && i + 2 < bones.size();
    if (nextIsOffset) {
      working.UpdateGlobalsFromExcept(bones[i + 1], bones[i + 2]);
    } else {
      // The last offset bone (the chain's last, or the last the array reaches): its whole subtree.
      working.UpdateGlobalsFrom(bones[i + 1]);
    }
  }
}

void LimbSolverA::ApplyLimbTargetOffset(int32_t limbType, const LimbSolveStateA* state, LimbTargetSet& targets) {
  if (state == nullptr) return;
  const auto k = static_cast<size_t>(SlotOfLimb(limbType));
  const LimbTargetOffsetA& o = *(*State.LimbTargets())[k];
  const Matrix4x4& M = rest_.GlobalRef(state->TargetEndBone);
  const Vector3 t = M.GetPosition();
  const Quaternion q3 = E(o.PivotRotation);
  // Turns about the rest position t, then shifts: x goes to t + PivotPosition + q3 * (x - t).
  const Matrix4x4 X = Matrix4x4::TRS(t + o.PivotPosition - q3 * t, q3, Vector3::one);
  const Matrix4x4 T = Matrix4x4::TRS(targets.Positions[k], targets.Rotations[k], Vector3::one);
  // M.inverse() * X * M restates X in the end bone's frame, so it applies relative to the target's
  // present pose; zero pivot values leave N equal to T. With an unrotated, unscaled M and a target
  // turned 90 degrees about z, PivotPosition (0, 0.1, 0) moves the target by (-0.1, 0, 0).
  const Matrix4x4 N = T * M.inverse() * X * M;
  // Unlike the pivot values, these act in model axes, and the rotation turns the target in place.
  targets.Positions[k] = N.GetPosition() + o.TargetPosition;
  targets.Rotations[k] = E(o.TargetRotation) * N.rotation();
}

void LimbSolverA::OffsetBoneInRestFrame(int32_t b, PoseHierarchy& working, const Matrix4x4& T,
                                        const Matrix4x4& current) const {
  const Matrix4x4& R0 = rest_.GlobalRef(b);
  const Matrix4x4& L0 = rest_.LocalRef(b);
  // L0 * R0.inverse() is the inverse of the parent's rest global, so it makes T a local matrix;
  // L0.inverse() then leaves the difference from the rest local. With T equal to R0 the factors
  // cancel and current remains.
  working.SetLocalMatrix(b, L0 * R0.inverse() * T * L0.inverse() * current);
  working.UpdateGlobalsFrom(b);
}

void LimbSolverA::ApplyArmParentOffset(const ArmParentOffsetA& part, int32_t bone, PoseHierarchy& working,
                                       Vector3& position, Quaternion& rotation) const {
  if (bone == -1) return;
  const Matrix4x4& R0 = rest_.GlobalRef(bone);
  const Matrix4x4 T = Matrix4x4::TRS(R0.GetPosition() + part.Position, E(part.Rotation) * R0.rotation(),
                                     MatrixUtil::ExtractScale(R0));
  // A copy, because the next call rewrites this global; the arm target then makes the same move
  // from Gb to Ga.
  const Matrix4x4 Gb = working.GlobalRef(bone);
  OffsetBoneInRestFrame(bone, working, T, working.LocalRef(bone));
  const Matrix4x4& Ga = working.GlobalRef(bone);
  position = (Ga * Gb.inverse()).MultiplyPoint3x4(position);
  rotation = Ga.rotation() * Gb.inverse().rotation() * rotation;
}

void LimbSolverA::ApplyArmParentLocalOffset(const ArmParentOffsetA& part, int32_t bone, PoseHierarchy& working) const {
  if (bone == -1) return;
  OffsetBoneInRestFrame(bone, working, BoneFrameTarget(rest_.GlobalRef(bone), part.LocalPosition, part.LocalRotation),
                        working.LocalRef(bone));
}

void LimbSolverA::ApplyLegStartOffset(const LegStartOffsetA& part, int32_t bone, PoseHierarchy& working) const {
  if (bone == -1) return;
  OffsetBoneInRestFrame(bone, working, BoneFrameTarget(rest_.GlobalRef(bone), part.Position, part.Rotation),
                        working.LocalRef(bone));
}

void LimbSolverA::ApplyHeadOffset(PoseHierarchy& working, Quaternion headBefore) const {
  const int32_t b = headBone_;
  if (b == -1) return;
  const Matrix4x4& P = working.GlobalRef(rig_.ParentIndices()[static_cast<size_t>(b)]);
  const Matrix4x4 C = working.GlobalRef(b);
  // Weight 1 keeps the solved rotation; 0 restores the world rotation from before the pass.
  const Matrix4x4 C2 = Matrix4x4::TRS(C.GetPosition(), Quaternion::Slerp(headBefore, C.rotation(),
                                                                        State.HeadOffsets->FollowWeight),
                                      MatrixUtil::ExtractScale(C));
  const HeadOffsetA& head = *State.HeadOffsets;
  // The current local is rebuilt from the blended C2, so the head offset is added after the blend.
  // FollowWeight 0.25 gives a quarter of the turn from headBefore to the solved rotation.
  OffsetBoneInRestFrame(b, working, BoneFrameTarget(rest_.GlobalRef(b), head.Position, head.Rotation),
                        P.inverse() * C2);
}

}  // namespace appweave
