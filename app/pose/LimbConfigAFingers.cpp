// LimbConfigA: the finger rest correction and the shaping of the non-first fingers on the input
// pose (rest blend, curl, spread).
#include <cmath>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "app/pose/LimbConfigA.h"
#include "app/pose/LimbKinematics.h"
#include "app/pose/PoseSolverKinematics.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

Matrix4x4 FromColumns(Vector3 x, Vector3 y, Vector3 z, Vector3 origin) {
  return Matrix4x4(Vector4(x.x, x.y, x.z, 0.0f), Vector4(y.x, y.y, y.z, 0.0f),
                   Vector4(z.x, z.y, z.z, 0.0f), Vector4(origin.x, origin.y, origin.z, 1.0f));
}

// The signed bend, in degrees, that turns (1, 0, 0) onto s in a frame whose z axis is the bend
// axis: the angle of FromToRotation, negative about -z.
float BendAngle(Vector3 s) {
  float angle = 0.0f;
  Vector3 axis;
  Quaternion::FromToRotation(Vector3::right, s).ToAngleAxis(angle, axis);
  if (axis.z < 0.0f) angle = -angle;
  return -angle;
}

// Rotation R about pivot p as a matrix.
Matrix4x4 AboutPivot(Quaternion R, Vector3 p) { return Matrix4x4::TRS(p - R * p, R, Vector3::one); }

}  // namespace

void LimbConfigA::ComputeFingerRest(const PoseHierarchy& P, Quaternion& q0, Quaternion& q1, Quaternion& q2,
                                    float& bend1, float& bend2) const {
  const auto bones = tablesSlot_->BoneIndices();
  if (!fingerRest_ || bones.size() < 3 || bendAxes_.size() < 3) {
    throw IndexError("LimbConfigA::ComputeFingerRest: not a three-bone finger record");
  }
  const int b0 = bones[0], b1 = bones[1], b2 = bones[2];
  const Matrix4x4& G0 = P.GlobalRef(b0);
  const Vector3 p0 = G0.GetPosition();
  const Vector3 p1 = P.GlobalRef(b1).GetPosition();
  const Vector3 p2 = P.GlobalRef(b2).GetPosition();
  const Vector3 tip = P.GlobalRef(b2).MultiplyPoint3x4(tipOffset_);

  Vector3 n = PoseSolverKinematics::ChainNormal(p0, p1, p2, tip).normalized();
  const Quaternion r0 = LimbKinematics::AimFrame(p0, p1, tip, n);
  const Vector3 p1a = p0 + r0 * (p1 - p0);
  const Vector3 p2a = p0 + r0 * (p2 - p0);
  const Quaternion r1 = LimbKinematics::AimFrame(p1a, p2a, tip, n);
  const Vector3 w = r1 * (p2a - p1a);
  const Vector3 e = p1a + w;

  // First bend, in a frame along the first segment whose y axis is on the side of bone 0's up axis.
  const Vector3 x1 = (p1a - p0).normalized();
  const Vector3 up0 = G0.MultiplyVector(Vector3::up);
  Vector3 Y = Vector3::Cross(x1, n);
  if (Vector3::Dot(Y, up0) < 0.0f) {
    Y = -Y;
    n = -n;
  }
  const Vector3 Z = Vector3::Cross(x1, Y);
  const Matrix4x4 F1 = FromColumns(x1, Y, Z, p0);
  bend1 = BendAngle(F1.inverse().MultiplyVector(w));
  // Second bend, sharing the z axis.
  const Vector3 x2 = w.normalized();
  const Matrix4x4 F2 = FromColumns(x2, Vector3::Cross(Z, x2), Z, p1a);
  bend2 = BendAngle(F2.inverse().MultiplyVector(tip - e));

  // The rest chain re-bent by the measured bends, hung from bone 0's current frame.
  const Matrix4x4 L1 = LimbKinematics::RotateMatrix(tablesRest_->LocalRef(b1), bend1, bendAxes_[1]);
  const Matrix4x4 L2 = LimbKinematics::RotateMatrix(tablesRest_->LocalRef(b2), bend2, bendAxes_[2]);
  Matrix4x4 H0 = G0;
  Matrix4x4 H1 = H0 * L1;
  Matrix4x4 H2 = H1 * L2;
  // Swing about p0 so the tip lands on the pose's tip, then twist the middle joint into the plane.
  const Vector3 tip1 = H2.MultiplyPoint3x4(tipOffset_);
  const Matrix4x4 T1 = AboutPivot(Quaternion::FromToRotation(tip1 - p0, tip - p0), p0);
  H0 = T1 * H0;
  H1 = T1 * H1;
  H2 = T1 * H2;
  const Quaternion r2 = LimbKinematics::AimFrame(p0, H1.GetPosition(), H2.MultiplyPoint3x4(tipOffset_), n);
  const Matrix4x4 T2 = AboutPivot(r2, p0);
  const Quaternion f0 = (T2 * H0).rotation();
  const Quaternion f1 = (T2 * H1).rotation();
  const Quaternion f2 = (T2 * H2).rotation();
  const int parent = tablesProfile_->ParentIndices().at(static_cast<size_t>(b0));
  const Quaternion rp = P.GlobalRef(parent).rotation();
  q0 = Quaternion::Inverse(rp) * f0;
  q1 = Quaternion::Inverse(f0) * f1;
  q2 = Quaternion::Inverse(f1) * f2;
}

void LimbConfigA::ShapeFinger(PoseHierarchy& source) {
  if (!fingerRest_) return;  // not a three-bone finger: warned at binding
  if (!dataPartB_) throw InvalidOperationError("LimbConfigA: solver data not applied");
  const HandShapeOptions& hands = *dataPartB_;
  const bool handA = IsFirstHandFinger(limbType_);
  const int f = FingerIndex(limbType_);
  const auto S = tablesSlot_->BoneIndices();

  if (handA ? hands.fingerRestBlendA : hands.fingerRestBlendB) {
    Quaternion q[3];
    float bend1 = 0.0f;
    float bend2 = 0.0f;
    ComputeFingerRest(source, q[0], q[1], q[2], bend1, bend2);
    // Nothing below a total bend of 30 degrees, fully from 50.
    const float t = engine::Mathf::Clamp01((std::fabs(bend1) + std::fabs(bend2) - 30.0f) / 20.0f);
    for (int j = 0; j < 3; ++j) BlendJointLocalRotation(j, source, t, q[j]);
    source.UpdateGlobalsFrom(S[0]);
  }

  const auto& curls = handA ? hands.curlA : hands.curlB;
  if (!curls) throw InvalidOperationError("LimbConfigA: curl array missing");
  const float c = curls->at(static_cast<size_t>(f - 1));
  if (std::fabs(c) > 0.01f) {
    const Vector3 axis = restAxes_[0];
    const Matrix4x4 L0 = source.LocalRef(S[0]);
    const Matrix4x4 L1 = source.LocalRef(S[1]);
    const Quaternion r0 = L0.rotation();
    float a = 0.0f;
    Vector3 k;
    PoseSolverKinematics::NormalizedTwistAbout(r0, axis).ToAngleAxis(a, k);
    if (Vector3::Dot(k, axis) < 0.0f) a = -a;
    // Up to 30 degrees against the axis, reached once the bone is turned 90 degrees about it.
    const Quaternion qc = a > 0.0f
                              ? Quaternion::AngleAxis(c * -30.0f * engine::Mathf::Clamp01(a / 90.0f), axis)
                              : Quaternion::identity;
    const Matrix4x4 M01 = L0 * L1;
    const Matrix4x4 L0n = Matrix4x4::TRS(L0.GetPosition(), qc * r0, MatrixUtil::ExtractScale(L0));
    source.SetLocalMatrix(S[0], L0n);
    source.SetLocalMatrix(S[1], L0n.inverse() * M01);
    source.UpdateGlobalsFrom(S[0]);
  }

  const float s = handA ? hands.spreadStrengthA : hands.spreadStrengthB;
  if (!(s > 0.0f) || S.size() != 3) return;
  const Vector3 v = handA ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 0.0f, -1.0f);
  std::vector<Quaternion>& spread = work_[Spread];
  spread.clear();
  float sum = 0.0f;
  for (size_t i = 0; i < S.size(); ++i) {
    float a = 0.0f;
    Vector3 k;
    PoseSolverKinematics::NormalizedTwistAbout(source.LocalRef(S[i]).rotation(), restAxes_[i]).ToAngleAxis(a, k);
    spread.push_back(Quaternion::AngleAxis(a, v));
    sum += std::fmin(std::fabs(a), 360.0f - std::fabs(a));
  }
  // A fixed splay of the first bone for three of the four fingers.
  static constexpr float kSplay[5] = {0.0f, -3.0f, 0.0f, -4.725f, -5.0f};
  if (kSplay[f] != 0.0f) spread[0] = Quaternion::AngleAxis(kSplay[f], Vector3::right) * spread[0];
  // A rest angle sum of 30 degrees or less leaves no range to constrain over.
  const float range = restAngleSum_ - 30.0f;
  const float t = range > 0.0f ? engine::Mathf::Clamp01(sum / range) : 0.0f;
  const float k = PoseSolverKinematics::EaseOutCubic(t) * s;
  for (size_t i = 0; i < S.size(); ++i) {
    const Matrix4x4& L = source.LocalRef(S[i]);
    source.SetLocalMatrix(S[i], Matrix4x4::TRS(L.GetPosition(), Quaternion::Slerp(L.rotation(), spread[i], k),
                                               L.lossyScale()));
  }
  source.UpdateGlobalsFrom(S[0]);
}

}  // namespace appweave
