/*
 * Small stateless helpers that build on the engine's quaternion type and on MatrixUtil for the
 * rotation part of a matrix. Unit length is up to the caller except where a function normalises
 * its own input.
 */
#include "app/foundation/RotationMath.h"

#include <cmath>

#include "app/foundation/MatrixUtil.h"

namespace appweave::RotationMath {

Vector3 Right(Quaternion q) { return q * Vector3::right; }
Vector3 Up(Quaternion q) { return q * Vector3::up; }
Vector3 Forward(Quaternion q) { return q * Vector3::forward; }

Quaternion ApplyMatrixRotation(Quaternion q, const Matrix4x4& m) {
  return MatrixUtil::ExtractRotation(m) * q;
}
Quaternion RemoveMatrixRotation(Quaternion q, const Matrix4x4& m) {
  return Quaternion::Inverse(MatrixUtil::ExtractRotation(m)) * q;
}

// For right, a quarter turn about up, (0, 0.707, 0, 0.707), becomes (0, 0.707, 0, -0.707), the
// quarter turn the other way. An axis that matches none of the three leaves the rotation
// unchanged.
Quaternion MirrorByAxis(Quaternion q, Vector3 axis) {
  Quaternion m = q;
  if (axis == Vector3::right) {
    m.x = -m.x;
    m.w = -m.w;
  }
  if (axis == Vector3::up) {
    m.y = -m.y;
    m.w = -m.w;
  }
  if (axis == Vector3::forward) {
    m.z = -m.z;
    m.w = -m.w;
  }
  return Quaternion::Slerp(q, m, 1.0f);
}

Quaternion Normalize(Quaternion q) {
  const float len = Magnitude(q);
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

float Magnitude(Quaternion q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

Quaternion Inverse(Quaternion q) { return Quaternion::Inverse(q); }

Vector3 Log(Quaternion q) {
  const Quaternion n = Normalize(q);
  const float s = Magnitude(n);
  const float theta = std::atan2(s, n.w);
  return {std::fabs(n.x * theta / s), std::fabs(n.y * theta / s), std::fabs(n.z * theta / s)};
}

Quaternion Exp(Vector3 v) {
  const float theta = v.magnitude();
  const float sine = static_cast<float>(std::sin(static_cast<double>(theta)));
  const float cosine = static_cast<float>(std::cos(static_cast<double>(theta)));
  const float s = sine / theta;
  return {v.x * s, v.y * s, v.z * s, cosine};
}

std::pair<Quaternion, Quaternion> DecomposeSwingTwist(Quaternion q, Vector3 a) {
  // Projects the vector part of q onto a, keeping only the turn about that axis. A half turn about
  // an axis perpendicular to a leaves both p and q.w zero, so twist becomes NaN.
  const Vector3 p = Vector3::Dot({q.x, q.y, q.z}, a) * a;
  const Quaternion twist = Normalize({p.x, p.y, p.z, q.w});
  // Chosen so that swing * twist gives q back, with the twist applied first.
  const Quaternion swing = q * Quaternion::Inverse(twist);
  return {swing, twist};
}

}  // namespace appweave::RotationMath
