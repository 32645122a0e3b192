/*
 * Provides stateless rotation and matrix helpers that work on points, axes and quaternions, plus
 * one routine that edits a pose in place. Degenerate input, such as a zero axis or a target out of
 * reach, mostly ends in an identity rotation instead of a division by a tiny length. Callers can
 * therefore apply the result without a special case, though only FromToDelta reports the failure
 * through its return value.
 */
#include "app/pose/LimbKinematics.h"

#include <cmath>

#include "app/pose/PoseSolverKinematics.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

Quaternion LimbKinematics::AimFrame(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  Vector3 f = c - a;
  if (f.sqrMagnitude() < 1e-12f) {
    engine::Debug::LogWarning(PoseSolverKinematics::kAimAxisTooShort);
    return Quaternion::identity;
  }
  f = f.normalized();
  Vector3 u = d.normalized();
  const float ff = Vector3::Dot(f, f);
  // Removes the part of u along f, leaving it perpendicular to the axis. The guard avoids dividing
  // by zero should f have normalised to a zero vector.
  if (!(ff < engine::Mathf::Epsilon)) u = u - f * (Vector3::Dot(u, f) / ff);
  if (u.sqrMagnitude() < 1e-12f) {
    engine::Debug::LogWarning(PoseSolverKinematics::kAimDirectionParallel);
    return Quaternion::identity;
  }
  const Vector3 n = u.normalized();
  Vector3 w = b - a;
  w = w - f * Vector3::Dot(w, f);
  if (w.sqrMagnitude() < 1e-12f) return Quaternion::identity;
  const Vector3 m = w.normalized();
  const Vector3 side = Vector3::Cross(f, n).normalized();
  const float a1 = Vector3::SignedAngle(m, side, f);
  const float a2 = Vector3::SignedAngle(m, -side, f);
  // Both side and -side lie in the wanted plane, half a turn apart. With a1 = 150 and a2 = -30 the
  // bone turns by -30, the shorter way.
  const float angle = std::fabs(a1) > std::fabs(a2) ? a2 : a1;
  return Quaternion::AngleAxis(angle, f);
}

Quaternion LimbKinematics::TwistAbout(Quaternion q, Vector3 axis) {
  if (axis.sqrMagnitude() < 1e-12f) return Quaternion::identity;
  const Vector3 a = axis.normalized();
  const Vector3 p = a * Vector3::Dot(Vector3(q.x, q.y, q.z), a);
  const Quaternion t(p.x, p.y, p.z, q.w);
  const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z + t.w * t.w);
  // Reached for a half turn about an axis perpendicular to a: both w and the projection are zero,
  // so the twist is undefined.
  if (length < engine::Mathf::Epsilon) return Quaternion::identity;
  return {t.x / length, t.y / length, t.z / length, t.w / length};
}

engine::Plane LimbKinematics::PlaneThrough(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
  const Vector3 normal = PoseSolverKinematics::ChainNormal(p0, p1, p2, p3).normalized();
  engine::Plane plane;
  plane.normal = normal;
  // Makes Dot(normal, x) + distance zero at p0. A normal of (0, 1, 0) through height 2 gives -2,
  // so a point at height 5 evaluates to 3.
  plane.distance = -Vector3::Dot(normal, p0);
  return plane;
}

Matrix4x4 LimbKinematics::RotateMatrix(const Matrix4x4& m, float angleDeg, Vector3 axis) {
  return Matrix4x4::TRS(m.GetPosition(), Quaternion::AngleAxis(angleDeg, axis) * m.rotation(),
                        m.lossyScale());
}

void LimbKinematics::StepDelta(Quaternion& previous, Quaternion& delta, Quaternion current) {
  // The delta is expressed in the previous rotation's frame, so previous * delta gives current. It
  // must be taken before previous is overwritten.
  delta = Quaternion::Inverse(previous) * current;
  previous = current;
}

bool LimbKinematics::FromToDelta(Vector3 origin, Vector3 v, Vector3 target, Vector3& direction,
                                 Vector3& point, Quaternion& rotation) {
  direction = Vector3::zero;
  point = Vector3::zero;
  rotation = Quaternion::identity;
  const float length = v.magnitude();
  if (!(length > engine::Mathf::Epsilon)) return false;
  const float dx = target.x - origin.x;
  const float dz = target.z - origin.z;
  const float h2 = dx * dx + dz * dz;
  if (h2 > length * length + 1e-6f) return false;
  // With |v| = 5 and a horizontal offset of 3, y is 4, or -4 when v points down. The clamp covers
  // the slack above, which can leave the difference slightly negative.
  float y = std::sqrt(std::fmax(0.0f, length * length - h2));
  if (v.y < 0.0f) y = -y;
  direction = Vector3(dx, y, dz);
  point = origin + direction;
  rotation = Quaternion::FromToRotation(v, direction);
  return true;
}

void LimbKinematics::AlignForearmTwist(PoseHierarchy& pose, int upper, int forearm, int hand, float weight) {
  // These are copies because the old global matrices are still needed after the locals have been
  // rewritten.
  const Matrix4x4 M1 = pose.GlobalRef(upper);
  const Matrix4x4 M2 = pose.GlobalRef(forearm);
  const Matrix4x4 M3 = pose.GlobalRef(hand);
  const Vector3 x1(M1.m00, M1.m10, M1.m20);
  const Vector3 x2(M2.m00, M2.m10, M2.m20);
  const Quaternion aligned = Quaternion::FromToRotation(x1, x2) * M1.rotation();
  // Both rotations share the forearm's x axis, so blending between them changes only the roll
  // about it.
  const Matrix4x4 M2n = Matrix4x4::TRS(M2.GetPosition(), Quaternion::Slerp(M2.rotation(), aligned, weight),
                                       M2.lossyScale());
  pose.SetLocalMatrix(forearm, M1.inverse() * M2n);
  pose.SetLocalMatrix(hand, M2n.inverse() * M3);
  // Bones forearm .. hand - 1 in index order: the forearm and anything listed before the hand (a
  // roll bone) follow the turn; the hand's global is already right and is not recomputed.
  pose.UpdateGlobalsRange(forearm, hand);
}

}  // namespace appweave
