/*
 * Turns two end points with tangents into bone frames along a cubic curve. The constructor fixes
 * the four control points, Evaluate blends them into a position and a unit tangent, and each frame
 * builder calls it and then turns a rotation until its y axis meets that tangent.
 */
#include "app/ik/BezierSegment.h"

#include "app/foundation/MatrixUtil.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// v without its component along d, unless |d|^2 is below the smallest float.
Vector3 RemoveTangent(Vector3 v, Vector3 d) {
  // Dividing by the squared length lets d have any length: v (1, 1, 0) and d (0, 2, 0) give 2 / 4,
  // which leaves (1, 0, 0).
  const float dd = d.sqrMagnitude();
  if (dd < engine::Mathf::Epsilon) return v;
  return v - d * (Vector3::Dot(v, d) / dd);
}

}  // namespace

BezierSegment::BezierSegment(Vector3 a, Vector3 ta, Vector3 b, Vector3 tb, float k)
    : points_{a, a + ta * (k / 3.0f), b - tb * (k / 3.0f), b} {}

Vector3 BezierSegment::Evaluate(float t, Vector3& tangent) const {
  t = engine::Mathf::Clamp01(t);
  const float u = 1.0f - t;
  const auto& p = points_;
  const Vector3 position = p[0] * (u * u * u) + p[1] * (3.0f * u * u * t) + p[2] * (3.0f * u * t * t) + p[3] * (t * t * t);
  // The four weights sum to zero, at t = 0.5 being -0.75, -0.75, 0.75 and 0.75. At t = 0 the
  // result is k times ta.
  const Vector3 derivative = p[0] * (-3.0f * u * u) + p[1] * (3.0f * u * u - 6.0f * u * t) +
                             p[2] * (6.0f * u * t - 3.0f * t * t) + p[3] * (3.0f * t * t);
  tangent = derivative.normalized();
  return position;
}

Matrix4x4 BezierSegment::FrameAt(const BezierSegment& segment, float t, const Matrix4x4& a, const Matrix4x4& b) {
  t = engine::Mathf::Clamp01(t);
  Vector3 d;
  const Vector3 p = segment.Evaluate(t, d);
  const auto look = [](const Matrix4x4& m) {
    return Quaternion::LookRotation(Vector3(m.m02, m.m12, m.m22), Vector3(m.m01, m.m11, m.m21));
  };
  const Quaternion q = Quaternion::Slerp(look(a), look(b), t);
  Vector3 side = RemoveTangent(q * Vector3::forward, d);
  // The limit is on the squared length, so it means 0.001. Forward and right are perpendicular, so
  // both cannot run along d.
  if (side.sqrMagnitude() < 0.000001f) side = RemoveTangent(q * Vector3::right, d);
  return Matrix4x4::TRS(p, Quaternion::LookRotation(side.normalized(), d), Vector3::one);
}

Matrix4x4 BezierSegment::FrameAtSlerp(const BezierSegment& segment, float t, const Matrix4x4& a, const Matrix4x4& b) {
  t = engine::Mathf::Clamp01(t);
  Vector3 d;
  const Vector3 p = segment.Evaluate(t, d);
  const Quaternion q = Quaternion::Slerp(a.rotation(), b.rotation(), t);
  // The turn is applied after q, so the slerped twist is kept.
  const Quaternion turn = Quaternion::FromToRotation(q * Vector3::up, d);
  return Matrix4x4::TRS(p, turn * q, Vector3::one);
}

Matrix4x4 BezierSegment::FrameAtFromTo(const BezierSegment& segment, float t, const Matrix4x4& a) {
  t = engine::Mathf::Clamp01(t);
  Vector3 d;
  const Vector3 p = segment.Evaluate(t, d);
  const Quaternion turn = Quaternion::FromToRotation(MatrixUtil::AxisY(a), d);
  return Matrix4x4::TRS(p, turn * a.rotation(), Vector3::one);
}

}  // namespace appweave
