/*
 * Straightens a pose's two mirrored limbs, one after the other, when the middle joint has slipped
 * behind the plane through both roots and the limb's end. For a limb it reads the global
 * positions, works out a corrected middle and end, builds three new global matrices and turns them
 * into locals. The globals are read before the first local is written, and refreshed from the root
 * down at the end.
 */
#include "app/ik/LimbPairAlignPassB.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/ik/RigProfileReadsB.h"
#include "app/ik/SolverHelperLiterals.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
namespace texts = solver_helper_literals;

// The size check here lets the caller index the first needed entries without further tests.
std::span<const int32_t> SlotBones(const RigProfileBaseB& profile, int32_t jointType, size_t needed) {
  const auto slot = profile.GetJointSlot(jointType);
  if (!slot) throw ArgumentMissingError("limb-pair pass: the profile has no slot of joint type " + std::to_string(jointType));
  if (slot->BoneIndices().size() < needed) throw IndexError(std::string(texts::kLimbSlotTooShort));
  return slot->BoneIndices();
}

}  // namespace

void LimbPairAlignPassB::Run(PoseHierarchy& pose) {
  if (!enabled_) return;
  AlignLimb(pose, 1);
  // The first call keeps its root in place, so this one measures against the same mirror root
  // position.
  AlignLimb(pose, 2);
  lastPose_ = &pose;
}

void LimbPairAlignPassB::AlignLimb(PoseHierarchy& pose, int32_t jointType) {
  if (profile_ == nullptr) throw ArgumentMissingError(std::string(texts::kNoProfile));
  const auto chain = SlotBones(*profile_, jointType, 3);
  const auto mirror = SlotBones(*profile_, jointType == 2 ? 1 : 2, 1);
  const int32_t i0 = chain[0];
  const int32_t i1 = chain[1];
  const int32_t i2 = chain[2];

  const Vector3 a = pose.GlobalRef(i0).GetPosition();
  const Vector3 b = pose.GlobalRef(mirror[0]).GetPosition();
  const Vector3 c = pose.GlobalRef(i1).GetPosition();
  const Vector3 d = pose.GlobalRef(i2).GetPosition();
  const float l1 = (a - c).magnitude();
  const float l2 = (c - d).magnitude();

  // The mirrored order for type 2, so both chains test the same side of the body.
  const Vector3 n = jointType == 1 ? Vector3::Cross(d - a, b - a).normalized() : Vector3::Cross(b - a, d - a).normalized();
  // n has unit length and the plane passes through a, so this is the signed distance of the middle
  // joint from the plane; negative means behind.
  const float side = Vector3::Dot(n, c - a);
  if (side >= 0.0f || n == Vector3::zero) return;

  const Vector3 projected = c - n * side;
  // Projecting shortens the upper bone, so its direction is kept and its length restored: with l1
  // = 5 and side = -3 the projected length is 4 and is stretched back to 5.
  const Vector3 middle = a + (projected - a).normalized() * l1;

  // The point E = A + k u of the root-to-end line at distance l2 from the uncorrected middle joint
  // (the larger root). No such point, or an end on the root, leaves the chain as it is.
  const Vector3 u = d - a;
  // Squaring |a + k u - c| = l2 gives qa k^2 + qb k + qc = 0, where |a - c| is l1. The old end d
  // is itself at distance l2, so k = 1 is a root and the other is qc / qa. The end therefore moves
  // only when that one exceeds 1: l1 = 5, l2 = 3 and |u| = 3 give k = 16/9.
  const float qa = u.sqrMagnitude();
  const float qb = 2.0f * Vector3::Dot(u, a - c);
  const float qc = l1 * l1 - l2 * l2;
  const float discriminant = qb * qb - 4.0f * qa * qc;
  if (!(qa > 0.0f) || !(discriminant >= 0.0f)) return;
  const Vector3 end = a + u * ((std::sqrt(discriminant) - qb) / (2.0f * qa));

  const Matrix4x4& g0 = pose.GlobalRef(i0);
  const Matrix4x4& g1 = pose.GlobalRef(i1);
  // The bone's y axis points from the child joint back to its parent. The turn is applied in
  // global space on top of the old rotation, so the bone's roll is disturbed as little as
  // possible.
  const Quaternion q0 =
      Quaternion::FromToRotation(MatrixUtil::AxisY(g0), (a - middle).normalized()) * g0.rotation();
  const Quaternion q1 =
      Quaternion::FromToRotation(MatrixUtil::AxisY(g1), (middle - end).normalized()) * g1.rotation();
  const Matrix4x4 upper = Matrix4x4::TRS(a, q0, Vector3::one);
  const Matrix4x4 lower = Matrix4x4::TRS(middle, q1, Vector3::one);
  const Matrix4x4 last = Matrix4x4::TRS(end, pose.GlobalRef(i2).rotation(), Vector3::one);

  const Matrix4x4 parent = pose.GetGlobalMatrix(profile_reads::ParentOf(*profile_, i0));
  // Each local is taken against the new global matrix of the joint above, which relies on the
  // three bones being parent, child and grandchild.
  pose.SetLocalMatrix(i0, parent.inverse() * upper);
  pose.SetLocalMatrix(i1, upper.inverse() * lower);
  pose.SetLocalMatrix(i2, lower.inverse() * last);
  pose.UpdateGlobalsFrom(i0);
}

}  // namespace appweave
