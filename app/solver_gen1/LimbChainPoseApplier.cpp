/*
 * Each frame, rebuilds a source limb around one bend plane and poses a target chain with the
 * resulting rotations. Update derives the plane from the four source positions and passes the
 * first three joints' matrices to SolveLimbChain, which keeps the root and the end in place, moves
 * the middle joint into the plane and finds the lower joint from the two remaining lengths.
 * AlignBoneRotation turns each bone onto its new segment, and ApplyLocalRotation converts the
 * world rotations to local ones, root first. Only rotations reach the target, so it keeps its own
 * segment lengths.
 */
#include "app/solver_gen1/LimbChainPoseApplier.h"

#include <cmath>

#include "app/solver_gen1/ChainPoseHelpers.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// v without its component along unit n (unchanged for a zero n).
Vector3 AcrossNormal(Vector3 v, Vector3 n) {
  return n.sqrMagnitude() < engine::Mathf::Epsilon ? v : Vector3::ProjectOnPlane(v, n);
}

}  // namespace

void LimbChainPoseApplier::Update() {
  const Vector3 p0 = source[0]->position();
  const Vector3 p1 = source[1]->position();
  const Vector3 p2 = source[2]->position();
  const Vector3 p3 = source[3]->position();
  const Vector3 n = ChainPoseHelpers::ComputeBendNormal(p0, p1, p2, p3).normalized();
  // The distance term puts the plane through the first joint, so the middle joint, moved from
  // there along the plane, ends up on it.
  const engine::Plane plane(n, -Vector3::Dot(n, p0));
  const LimbChainSolution s = SolveLimbChain(endLocalOffset, plane, source[0]->localToWorldMatrix(),
                                             source[1]->localToWorldMatrix(), source[2]->localToWorldMatrix());
  // Identity stands for the parent of the first target, so the chain reproduces the world
  // rotations only under an unrotated parent.
  Quaternion previous = Quaternion::identity;
  ApplyLocalRotation(0, previous, target, s.rotation0);
  ApplyLocalRotation(1, previous, target, s.rotation1);
  ApplyLocalRotation(2, previous, target, s.rotation2);
}

LimbChainSolution LimbChainPoseApplier::SolveLimbChain(Vector3 e, const engine::Plane& bendPlane, const Matrix4x4& m0,
                                                       const Matrix4x4& m1, const Matrix4x4& m2) {
  const Vector3 n = bendPlane.normal.normalized();
  const Vector3 A = m0.GetPosition(), B = m1.GetPosition(), C = m2.GetPosition();
  const Quaternion q0 = m0.rotation(), q1 = m1.rotation(), q2 = m2.rotation();
  const Vector3 E = m2.MultiplyPoint3x4(e);
  const float L1 = (A - B).magnitude();
  const float L2 = (B - C).magnitude();
  const float L3 = e.magnitude();
  const Vector3 B1 = PointAtDistanceInPlane(A, B, n, L1);
  // The source's lower joint dropped onto the bend plane; it decides to which side the limb bends.
  const Vector3 hint = C - n * (Vector3::Dot(n, C) + bendPlane.distance);
  const Vector3 C1 = SolveMiddleJoint(B1, E, L2, L3, n, hint);
  // Each bone's direction is taken in its own frame, so no fixed bone axis is assumed. The third
  // needs no inverse because e is already local to the lower joint.
  const Vector3 d0 = Quaternion::Inverse(q0) * (B - A).normalized();
  const Vector3 d1 = Quaternion::Inverse(q1) * (C - B).normalized();
  const Vector3 d2 = e.normalized();
  LimbChainSolution s;
  s.position0 = A;
  s.position1 = B1;
  s.position2 = C1;
  s.position3 = E;
  s.rotation0 = AlignBoneRotation(q0, d0, (B1 - A).normalized(), n);
  s.rotation1 = AlignBoneRotation(q1, d1, (C1 - B1).normalized(), n);
  s.rotation2 = AlignBoneRotation(q2, d2, (E - C1).normalized(), n);
  s.matrix0 = Matrix4x4::TRS(s.position0, s.rotation0, Vector3::one);
  s.matrix1 = Matrix4x4::TRS(s.position1, s.rotation1, Vector3::one);
  s.matrix2 = Matrix4x4::TRS(s.position2, s.rotation2, Vector3::one);
  return s;
}

void LimbChainPoseApplier::ApplyLocalRotation(int index, Quaternion& previous,
                                              const std::array<engine::Ref<engine::Transform>, 4>& targets,
                                              Quaternion rotation) {
  // previous must hold the parent joint's world rotation, so calls have to run from the root in
  // index order with the same variable.
  targets[static_cast<size_t>(index)]->SetLocalRotation(Quaternion::Inverse(previous) * rotation);
  previous = rotation;
}

Vector3 LimbChainPoseApplier::PointAtDistanceInPlane(Vector3 origin, Vector3 toward, Vector3 n, float length) {
  if (length < 1e-6f) return origin;
  Vector3 v = toward - origin;
  if (v.sqrMagnitude() < 1e-12f) return origin;
  v = AcrossNormal(v, n);
  if (v.sqrMagnitude() < 1e-12f) v = AnyPerpendicular(n);
  return origin + v.normalized() * length;
}

Vector3 LimbChainPoseApplier::SolveMiddleJoint(Vector3 origin, Vector3 target, float l1, float l2, Vector3 n,
                                               Vector3 hint) {
  const float d = (target - origin).magnitude();
  // With origin and target together, the line between them has no direction, so the joint goes l1
  // towards the hint instead.
  if (d < 1e-6f) {
    Vector3 v = AcrossNormal(hint - origin, n);
    if (v.sqrMagnitude() < 1e-12f) v = AnyPerpendicular(n);
    return origin + v.normalized() * l1;
  }
  const Vector3 u = (target - origin) / d;
  // Law of cosines: a is the distance along the line to the foot of the joint, h its height above
  // the line. With l1 = 3, l2 = 4, d = 5: a = (25 + 9 - 16) / 10 = 1.8, h2 = 9 - 3.24 = 5.76 and h
  // = 2.4.
  float a = (d * d + l1 * l1 - l2 * l2) / (2.0f * d);
  const float h2 = l1 * l1 - a * a;
  float h = 0.0f;
  if (h2 < 0.0f) {
    // The spheres do not meet: on the line, at the clamped distance (behind the origin when the
    // target is nearer than the difference of the lengths).
    a = engine::Mathf::Clamp(a, -l1, l1);
  } else {
    h = std::sqrt(h2);
  }
  const Vector3 w = Vector3::Cross(n, u).normalized();
  const Vector3 M = origin + u * a;
  const Vector3 plus = M + w * h;
  const Vector3 minus = M - w * h;
  return (minus - hint).sqrMagnitude() < (plus - hint).sqrMagnitude() ? minus : plus;
}

Quaternion LimbChainPoseApplier::AlignBoneRotation(Quaternion q, Vector3 localDirection, Vector3 newDirection,
                                                   Vector3 n) {
  localDirection = localDirection.normalized();
  newDirection = newDirection.normalized();
  n = n.normalized();
  // The bend normal as the bone sees it before the solve; matching it to the world normal fixes
  // the roll about the bone, which the direction alone leaves open.
  Vector3 localHint = Quaternion::Inverse(q) * n;
  localHint = localHint - localDirection * Vector3::Dot(localHint, localDirection);
  if (localHint.sqrMagnitude() < 1e-12f) localHint = AnyPerpendicular(localDirection);
  Vector3 worldHint = n - newDirection * Vector3::Dot(n, newDirection);
  if (worldHint.sqrMagnitude() < 1e-12f) worldHint = AnyPerpendicular(newDirection);
  return BasisRotation(newDirection, worldHint.normalized()) *
         Quaternion::Inverse(BasisRotation(localDirection, localHint.normalized()));
}

Quaternion LimbChainPoseApplier::BasisRotation(Vector3 direction, Vector3 hint) {
  const Vector3 d = direction.normalized();
  Vector3 h = Vector3::ProjectOnPlane(hint, d);
  if (h.sqrMagnitude() < 1e-12f) h = AnyPerpendicular(d);
  h = h.normalized();
  // With d as x and h as z, s is y; LookRotation takes z as forward and y as up.
  const Vector3 s = Vector3::Cross(h, d).normalized();
  return Quaternion::LookRotation(Vector3::Cross(d, s), s);
}

Vector3 LimbChainPoseApplier::AnyPerpendicular(Vector3 v) {
  const Vector3 n = v.normalized();
  Vector3 p = Vector3::Cross(n, Vector3::up);
  if (p.sqrMagnitude() < 1e-12f) p = Vector3::Cross(n, Vector3::right);
  return p.normalized();
}

}  // namespace appweave
