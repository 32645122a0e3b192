/*
 * Splits rotations into twist and swing about an axis, and fits or aims points against planes
 * through a finger chain. SwingAbout builds on NormalizedTwistAbout, and ChainNormal reduces its
 * plane fit to a 2x2 eigenvector problem for MinorEigenvector. No state is kept between calls;
 * input too short or too parallel to work with gets a fixed fallback.
 */
#include "app/pose/PoseSolverKinematics.h"

#include <cmath>

#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

float Length(Quaternion q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

Quaternion Scaled(Quaternion q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// Angle in degrees between a and b; 0 when either is (nearly) zero.
float AngleBetween(Vector3 a, Vector3 b) {
  const float denominator = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can push the ratio just past 1 for parallel vectors, where acos would give NaN, hence
  // the clamp.
  return std::acos(engine::Mathf::Clamp(Vector3::Dot(a, b) / denominator, -1.0f, 1.0f)) * 57.29578f;
}

}  // namespace

Quaternion PoseSolverKinematics::NormalizedTwistAbout(Quaternion q, Vector3 axis) {
  if (axis.sqrMagnitude() < 1e-12f) return Quaternion::identity;
  const float length = Length(q);
  q = length < engine::Mathf::Epsilon ? Quaternion::identity : Scaled(q, 1.0f / length);
  const Vector3 a = axis.normalized();
  if (q.w < 0.0f) q = Scaled(q, -1.0f);
  // Projecting the vector part onto the axis while keeping w leaves the turn about the axis. For a
  // half turn about a perpendicular axis both d and w are 0, so no twist is defined and identity
  // is returned below.
  const float d = Vector3::Dot({q.x, q.y, q.z}, a);
  const Quaternion t(a.x * d, a.y * d, a.z * d, q.w);
  const float tLength = Length(t);
  if (tLength * tLength < 1e-12f || tLength < engine::Mathf::Epsilon) return Quaternion::identity;
  return Scaled(t, 1.0f / tLength);
}

Quaternion PoseSolverKinematics::SwingAbout(Quaternion q, Vector3 axis) {
  // The twist is the factor applied first, so it is removed on the right.
  const Quaternion s = q * Quaternion::Inverse(NormalizedTwistAbout(q, axis));
  const float length = Length(s);
  if (length < engine::Mathf::Epsilon) return Quaternion::identity;
  return Scaled(s, 1.0f / length);
}

float PoseSolverKinematics::EaseOutCubic(float x) {
  const float u = 1.0f - x;
  return 1.0f - u * u * u;
}

void PoseSolverKinematics::PremultiplyAll(std::span<Quaternion> rotations, Quaternion q) {
  for (Quaternion& r : rotations) r = q * r;
}

Vector2 PoseSolverKinematics::MinorEigenvector(float xx, float xy, float yy) {
  const float lambda = (xx + yy - std::sqrt((xx - yy) * (xx - yy) + 4.0f * xy * xy)) * 0.5f;
  Vector2 v;
  // Either row of the matrix minus lambda gives the eigenvector; the branch picks the one whose
  // quotient is at most 1 in size. For xx = yy = 2 and xy = 1, lambda is 1 and the second row
  // gives (-1, 1), scaled to about (-0.71, 0.71).
  if (std::fabs(xy) > std::fabs(xx - lambda)) {
    v = {1.0f, -(xx - lambda) / xy};
  } else if (std::fabs(xy) > 1e-12f) {
    v = {-(yy - lambda) / xy, 1.0f};
  } else {
    v = yy < xx ? Vector2{0.0f, 1.0f} : Vector2{1.0f, 0.0f};
  }
  const float length = v.magnitude();
  return length > 1e-5f ? v / length : Vector2{0.0f, 0.0f};
}

Vector3 PoseSolverKinematics::ChainNormal(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3) {
  const Vector3 d = p3 - p0;
  if (d.sqrMagnitude() < 1e-12f) {
    engine::Debug::LogWarning(kChainAxisTooShort);
    return Vector3::up;
  }
  const Vector3 n = d.normalized();
  Vector3 c = Vector3::Cross(n, Vector3::up);
  // Along a vertical axis the cross product with up vanishes, so right is used instead.
  if (c.sqrMagnitude() < 1e-8f) c = Vector3::Cross(n, Vector3::right);
  const Vector3 u = c.normalized();
  const Vector3 w = Vector3::Cross(n, u).normalized();
  // The two middle points relative to p0 in the (u, w) basis; scatter about the axis.
  const float a1 = Vector3::Dot(p1 - p0, u), b1 = Vector3::Dot(p1 - p0, w);
  const float a2 = Vector3::Dot(p2 - p0, u), b2 = Vector3::Dot(p2 - p0, w);
  const float sxx = a1 * a1 + a2 * a2;
  const float syy = b1 * b1 + b2 * b2;
  const float sxy = a1 * b1 + a2 * b2;
  // Both middle points lie on the axis, so every plane through it fits equally well.
  if (std::fabs(sxx) + std::fabs(syy) + std::fabs(sxy) < 1e-12f) return u;
  const Vector2 e = MinorEigenvector(sxx, sxy, syy);
  return (e.x * u + e.y * w).normalized();
}

Vector3 PoseSolverKinematics::AimPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 direction) {
  Vector3 f = p2 - p0;
  if (f.sqrMagnitude() < 1e-12f) {
    engine::Debug::LogWarning(kAimAxisTooShort);
    return p1;
  }
  f = f.normalized();
  Vector3 g = direction.normalized();
  const float ff = Vector3::Dot(f, f);
  if (!(ff < engine::Mathf::Epsilon)) g = g - f * (Vector3::Dot(g, f) / ff);
  if (g.sqrMagnitude() < 1e-12f) {
    engine::Debug::LogWarning(kAimDirectionParallel);
    return p1;
  }
  g = g.normalized();
  const Vector3 l = p1 - p0;
  const Vector3 h = f * Vector3::Dot(l, f);
  const Vector3 r = l - h;
  if (r.sqrMagnitude() < 1e-12f) return p1;
  // For p0 = (0, 0, 0), p2 = (0, 0, 2), p1 = (3, 4, 1) and direction (0, 1, 0), side is (-1, 0, 0)
  // and r is (3, 4, 0). The minus side is nearer (about 53 against 127 degrees), giving (5, 0, 1),
  // still 5 from the axis.
  const Vector3 side = Vector3::Cross(f, g).normalized();
  const float toPlus = AngleBetween(r, side);
  const float toMinus = AngleBetween(r, -side);
  return toPlus <= toMinus ? p0 + h + r.magnitude() * side : p0 + h - r.magnitude() * side;
}

}  // namespace appweave
