// The finger frame solve of LimbConfigB and its rotation utilities: a finger's three joints and
// fingertip are turned into a clean planar finger (bend plane, the bends at the middle and last
// joint, and the root rotation that aims the rebuilt finger at the measured tip in that plane).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/solver_gen1/ChainPoseHelpers.h"
#include "app/solver_gen2/BindingDataB.h"
#include "app/solver_gen2/LimbConfigB.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

// Below this squared length a direction or distance counts as none.
constexpr float kDegenerateSq = 1e-12f;


// The matrix with columns x, y, z and origin o.
Matrix4x4 Frame(Vector3 x, Vector3 y, Vector3 z, Vector3 o) {
  return Matrix4x4(Vector4(x.x, x.y, x.z, 0.0f), Vector4(y.x, y.y, y.z, 0.0f), Vector4(z.x, z.y, z.z, 0.0f),
                   Vector4(o.x, o.y, o.z, 1.0f));
}

// The rotation q about the point pivot.
Matrix4x4 RotationAbout(Vector3 pivot, Quaternion q) {
  return Matrix4x4::TRS(pivot - q * pivot, q, Vector3::one);
}

// The signed angle (degrees) of the turn from right to v, about +z of v's frame.
float BendAngle(Vector3 v) {
  float angle = 0.0f;
  Vector3 axis;
  Quaternion::FromToRotation(Vector3::right, v).ToAngleAxis(angle, axis);
  return axis.z < 0.0f ? -angle : angle;
}

// The common start of AimFrame and AimPoint: the unit axis v from a toward e and the unit normal
// n made perpendicular to it; false (after a warning) when either does not exist.
bool AimAxes(Vector3 a, Vector3 e, Vector3& v, Vector3& n) {
  v = e - a;
  if (v.sqrMagnitude() < kDegenerateSq) {
    engine::Debug::LogWarning(binding_data_b::kAimTargetAtPivot);
    return false;
  }
  v = Vector3::Normalize(v);
  n = Vector3::ProjectOnPlane(Vector3::Normalize(n), v);
  if (n.sqrMagnitude() < kDegenerateSq) {
    engine::Debug::LogWarning(binding_data_b::kAimNormalAlongAxis);
    return false;
  }
  n = Vector3::Normalize(n);
  return true;
}

}  // namespace

LimbConfigB::FingerFrame LimbConfigB::SolveFingerFrame(const PoseHierarchy& pose) const {
  const auto s = sourceSlot_->BoneIndices();
  const PoseHierarchy& rest = *sourceRest_;
  const Matrix4x4& g0 = pose.GlobalRef(s[0]);
  const Vector3 p0 = g0.GetPosition();
  const Vector3 p1 = pose.GlobalRef(s[1]).GetPosition();
  const Vector3 p2 = pose.GlobalRef(s[2]).GetPosition();
  const Vector3 tip = pose.GlobalRef(s[2]).MultiplyPoint3x4(tipOffset_);
  Vector3 n = Vector3::Normalize(ChainPoseHelpers::ComputeBendNormal(p0, p1, p2, tip));

  // Flatten the middle and last joint into the bend plane.
  const Quaternion r1 = AimFrame(p0, p1, tip, n);
  const Vector3 p1f = r1 * (p1 - p0) + p0;
  const Vector3 p2f = r1 * (p2 - p0) + p0;
  const Quaternion r2 = AimFrame(p1f, p2f, tip, n);
  const Vector3 p2ff = r2 * (p2f - p1f) + p1f;

  // The root joint's frame in the plane, its normal on the side of the root bone's up.
  const Vector3 x0 = Vector3::Normalize(p1f - p0);
  if (Vector3::Dot(Vector3::Cross(x0, n), g0.MultiplyVector(Vector3::up)) < 0.0f) n = -n;
  const Vector3 y0 = Vector3::Cross(x0, n);
  const Vector3 z0 = Vector3::Cross(x0, y0);
  FingerFrame frame;
  frame.alpha = -BendAngle(Frame(x0, y0, z0, p0).inverse().MultiplyVector(p2ff - p1f));
  const Vector3 x1 = Vector3::Normalize(p2ff - p1f);
  const Vector3 y1 = Vector3::Cross(z0, x1);
  frame.beta = -BendAngle(Frame(x1, y1, z0, p1f).inverse().MultiplyVector(tip - p2ff));

  // Rebuild from the rest pose: the middle and last joint bent about their own bend axes.
  const Matrix4x4& l1 = rest.LocalRef(s[1]);
  const Matrix4x4& l2 = rest.LocalRef(s[2]);
  const Matrix4x4 n1 = Matrix4x4::TRS(l1.GetPosition(), Quaternion::AngleAxis(frame.alpha, jointBendAxes_[1]) * l1.rotation(),
                                      l1.lossyScale());
  const Matrix4x4 n2 = Matrix4x4::TRS(l2.GetPosition(), Quaternion::AngleAxis(frame.beta, jointBendAxes_[2]) * l2.rotation(),
                                      l2.lossyScale());
  Matrix4x4 a0 = g0;
  Matrix4x4 a1 = a0 * n1;
  Matrix4x4 a2 = a1 * n2;

  // Turn the rebuilt finger about its root onto the measured tip, then into the plane.
  Matrix4x4 k = RotationAbout(p0, Quaternion::FromToRotation(a2.MultiplyPoint3x4(tipOffset_) - p0, tip - p0));
  a0 = k * a0;
  a1 = k * a1;
  a2 = k * a2;
  k = RotationAbout(p0, AimFrame(p0, a1.GetPosition(), a2.MultiplyPoint3x4(tipOffset_), n));
  a0 = k * a0;
  a1 = k * a1;
  a2 = k * a2;

  frame.q0 = Quaternion::Inverse(pose.GetGlobalMatrix(sourceParent_).rotation()) * a0.rotation();
  frame.q1 = Quaternion::Inverse(a0.rotation()) * a1.rotation();
  frame.q2 = Quaternion::Inverse(a1.rotation()) * a2.rotation();
  return frame;
}

Quaternion LimbConfigB::AimFrame(Vector3 a, Vector3 c, Vector3 e, Vector3 n) {
  Vector3 v;
  if (!AimAxes(a, e, v, n)) return Quaternion::identity;
  Vector3 w = (c - a) - v * Vector3::Dot(c - a, v);
  if (w.sqrMagnitude() < kDegenerateSq) return Quaternion::identity;  // c lies on the axis
  w = Vector3::Normalize(w);
  const Vector3 b = Vector3::Normalize(Vector3::Cross(v, n));
  // The plane holds both b and -b: take the smaller of the two turns.
  const float toB = Vector3::SignedAngle(w, b, v);
  const float toMinusB = Vector3::SignedAngle(w, -b, v);
  return Quaternion::AngleAxis(std::fabs(toB) <= std::fabs(toMinusB) ? toB : toMinusB, v);
}

Vector3 LimbConfigB::AimPoint(Vector3 a, Vector3 c, Vector3 e, Vector3 n) {
  Vector3 v;
  if (!AimAxes(a, e, v, n)) return c;
  const Vector3 along = v * Vector3::Dot(c - a, v);
  Vector3 w = (c - a) - along;
  if (w.sqrMagnitude() < kDegenerateSq) return c;
  const float r = w.magnitude();
  w = w / r;
  const Vector3 b = Vector3::Normalize(Vector3::Cross(v, n));
  const bool towardB = Vector3::Angle(w, b) <= Vector3::Angle(w, -b);
  return a + along + (towardB ? b : -b) * r;
}

Quaternion LimbConfigB::ExtractTwistCanonical(Quaternion q, Vector3 axis) {
  if (axis.sqrMagnitude() < kDegenerateSq) return Quaternion::identity;
  const float length = std::sqrt(Quaternion::Dot(q, q));
  q = length < engine::Mathf::Epsilon ? Quaternion::identity
                                      : Quaternion(q.x / length, q.y / length, q.z / length, q.w / length);
  axis = axis / axis.magnitude();
  if (q.w < 0.0f) q = Quaternion(-q.x, -q.y, -q.z, -q.w);
  const Vector3 twist = axis * Vector3::Dot(Vector3(q.x, q.y, q.z), axis);
  const Quaternion t(twist.x, twist.y, twist.z, q.w);
  const float tSq = Quaternion::Dot(t, t);
  const float tLength = std::sqrt(tSq);
  if (tSq < kDegenerateSq || tLength < engine::Mathf::Epsilon) return Quaternion::identity;
  return Quaternion(t.x / tLength, t.y / tLength, t.z / tLength, t.w / tLength);
}

Quaternion LimbConfigB::ExtractTwist(Quaternion q, Vector3 axis) {
  if (axis.sqrMagnitude() < kDegenerateSq) return Quaternion::identity;
  axis = axis / axis.magnitude();
  const Vector3 twist = axis * Vector3::Dot(Vector3(q.x, q.y, q.z), axis);
  const Quaternion t(twist.x, twist.y, twist.z, q.w);
  const float tLength = std::sqrt(Quaternion::Dot(t, t));
  if (tLength < engine::Mathf::Epsilon) return Quaternion::identity;
  return Quaternion(t.x / tLength, t.y / tLength, t.z / tLength, t.w / tLength);
}

Quaternion LimbConfigB::ExtractSwing(Quaternion q, Vector3 axis) {
  const Quaternion s = q * Quaternion::Inverse(ExtractTwistCanonical(q, axis));
  const float length = std::sqrt(Quaternion::Dot(s, s));
  if (length < engine::Mathf::Epsilon) return Quaternion::identity;
  return Quaternion(s.x / length, s.y / length, s.z / length, s.w / length);
}

float LimbConfigB::EaseOutCubic(float x) {
  const float u = 1.0f - x;
  return 1.0f - u * u * u;
}

void LimbConfigB::PremultiplyAll(std::vector<Quaternion>& rotations, Quaternion q) {
  for (Quaternion& r : rotations) r = q * r;
}

Matrix4x4 LimbConfigB::RotateMatrix(float angleDegrees, Vector3 axis, const Matrix4x4& m) {
  return Matrix4x4::TRS(m.GetPosition(), Quaternion::AngleAxis(angleDegrees, axis) * m.rotation(), m.lossyScale());
}

Quaternion LimbConfigB::TakeRotationDelta(Quaternion& stored, Quaternion r) {
  const Quaternion delta = Quaternion::Inverse(stored) * r;
  stored = r;
  return delta;
}

}  // namespace appweave
