/*
 * Moves a knee that lies on the negative side of the plane through both hips and the ankle into
 * that plane, and rewrites the leg's three local matrices. SolveSide reads the positions from the
 * pose's globals, builds new world matrices with unit scale, and refreshes the subtree last. A
 * profile has to be set before an enabled run.
 */
#include "app/solver_gen1/LimbPlanePassA.h"

#include <cmath>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

void LimbPlanePassA::Run(PoseHierarchy& pose) const {
  if (!enabled_) return;
  SolveSide(pose, 1);
  SolveSide(pose, 2);
}

void LimbPlanePassA::SolveSide(PoseHierarchy& pose, int32_t side) const {
  const auto bones = profile_->SlotBones(side);
  const auto other = profile_->SlotBones(side == 2 ? 1 : 2);
  if (bones.size() < 3 || other.empty()) throw IndexError("LimbPlanePassA: leg slot needs three bones");
  const int upper = bones[0], middle = bones[1], end = bones[2];
  const Vector3 A = pose.GlobalRef(upper).GetPosition();
  const Vector3 B = pose.GlobalRef(middle).GetPosition();
  const Vector3 D = pose.GlobalRef(end).GetPosition();
  const Vector3 O = pose.GlobalRef(other[0]).GetPosition();
  const float L1 = (A - B).magnitude();
  const float L2 = (B - D).magnitude();
  // The two formulas mirror each other, so the test acts on the same side of the body for both legs.
  const Vector3 n = (side == 1 ? Vector3::Cross(D - A, O - A) : Vector3::Cross(D - O, A - O)).normalized();
  const float d = Vector3::Dot(B - A, n);
  if (n == Vector3::zero || d >= 0.0f) return;
  const Vector3 Bp = B - n * d;
  const Vector3 M = A + (Bp - A).normalized() * L1;
  // The end on the line A -> D at distance L2 from B: the larger root (D itself is the root 1).
  const Vector3 DA = D - A;
  // Solves |A + t DA - B| = L2 for t. The roots are 1 and c / a, so the ankle moves only when c
  // exceeds a: with a = 4, b = -16, c = 12, t = (16 + 8) / 8 = 3.
  const float a = DA.sqrMagnitude();
  const float b = 2.0f * Vector3::Dot(DA, A - B);
  const float c = (A - B).sqrMagnitude() - L2 * L2;
  const float t = (-b + std::sqrt(std::fmax(0.0f, b * b - 4.0f * a * c))) / (2.0f * a);
  const Vector3 E = A + DA * t;

  const Matrix4x4& Gu = pose.GlobalRef(upper);
  const Matrix4x4& Gm = pose.GlobalRef(middle);
  // The bones' y axes point from child to parent, hence A - M and not M - A.
  const Quaternion q0 = Quaternion::FromToRotation(MatrixUtil::AxisY(Gu), A - M) * Gu.rotation();
  const Matrix4x4 G0 = Matrix4x4::TRS(A, q0, Vector3::one);
  const Quaternion q1 = Quaternion::FromToRotation(MatrixUtil::AxisY(Gm), M - E) * Gm.rotation();
  const Matrix4x4 G1 = Matrix4x4::TRS(M, q1, Vector3::one);
  const Matrix4x4 G2 = Matrix4x4::TRS(E, pose.GlobalRef(end).rotation(), Vector3::one);
  const Matrix4x4& P = pose.GlobalRef(profile_->ParentOf(upper));
  // The child locals are taken against the new matrices G0 and G1, because the pose's globals are
  // refreshed only after all three are written.
  pose.SetLocalMatrix(upper, P.inverse() * G0);
  pose.SetLocalMatrix(middle, G0.inverse() * G1);
  pose.SetLocalMatrix(end, G1.inverse() * G2);
  pose.UpdateGlobalsFrom(upper);
}

}  // namespace appweave
