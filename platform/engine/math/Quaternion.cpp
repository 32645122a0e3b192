#include "platform/engine/math/Quaternion.h"

#include <ostream>

#include <cmath>

#include "platform/engine/math/MathInternal.h"
#include "platform/engine/math/MathLog.h"

namespace engine {
namespace internal {

Quaternion QuaternionFromBasis(Vector3 x, Vector3 y, Vector3 z) {
  // Matrix elements mRC with columns x, y, z.
  const float m00 = x.x, m10 = x.y, m20 = x.z;
  const float m01 = y.x, m11 = y.y, m21 = y.z;
  const float m02 = z.x, m12 = z.y, m22 = z.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0.0f) {
    const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace internal

namespace {

// Angle in degrees wrapped into [0, 360), with -0 written as 0.
float WrapDegrees(double degrees) {
  float d = static_cast<float>(degrees);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d + 0.0f;
}

}  // namespace

float Quaternion::operator[](int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: internal::ThrowBadIndex("Quaternion");
  }
}

float& Quaternion::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: internal::ThrowBadIndex("Quaternion");
  }
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  return FromEulerRadians({xDeg * Mathf::Deg2Rad, yDeg * Mathf::Deg2Rad, zDeg * Mathf::Deg2Rad});
}

Quaternion Quaternion::FromEulerRadians(Vector3 eulerRad) {
  const float hx = eulerRad.x * 0.5f;
  const float hy = eulerRad.y * 0.5f;
  const float hz = eulerRad.z * 0.5f;
  const Quaternion qx{Mathf::Sin(hx), 0.0f, 0.0f, Mathf::Cos(hx)};
  const Quaternion qy{0.0f, Mathf::Sin(hy), 0.0f, Mathf::Cos(hy)};
  const Quaternion qz{0.0f, 0.0f, Mathf::Sin(hz), Mathf::Cos(hz)};
  // z first, then x, then y.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // With R = Ry * Rx * Rz: m12 = -sin(x), (m02, m22) = cos(x) (sin y, cos y),
  // (m10, m11) = cos(x) (sin z, cos z). Evaluated in double so the float result is as close as
  // the stored quaternion allows.
  const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
  if (len == 0.0) return Vector3::zero;
  const double qx = x / len, qy = y / len, qz = z / len, qw = w / len;
  const double m02 = 2.0 * (qx * qz + qw * qy);
  const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  const double m12 = 2.0 * (qy * qz - qw * qx);
  const double m10 = 2.0 * (qx * qy + qw * qz);
  const double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  const double cosX = std::sqrt(m02 * m02 + m22 * m22);
  const double ex = std::atan2(-m12, cosX);
  double ey = 0.0, ez = 0.0;
  // Below this cos(x) the y and z parts of the matrix are rounding noise of a float quaternion:
  // x is +-90 degrees (gimbal lock), so the whole vertical turn goes to y and z is 0.
  constexpr double kGimbalCos = 1e-4;
  if (cosX > kGimbalCos) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    const double m20 = 2.0 * (qx * qz - qw * qy);
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    ey = std::atan2(-m20, m00);
  }
  constexpr double kToDegrees = Mathf::Rad2Deg;
  return {WrapDegrees(ex * kToDegrees), WrapDegrees(ey * kToDegrees), WrapDegrees(ez * kToDegrees)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  const float mag = axis.magnitude();
  if (mag < Vector3::kEpsilon) return identity;
  const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  const float s = Mathf::Sin(half) / mag;
  return {axis.x * s, axis.y * s, axis.z * s, Mathf::Cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
  ToAngleAxisRadians(angleDeg, axis);
  angleDeg *= Mathf::Rad2Deg;
}

void Quaternion::ToAngleAxisRadians(float& angleRad, Vector3& axis) const {
  const Quaternion q = normalized();
  const float vecLen = Mathf::Sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  // 2 * atan2(|v|, w) keeps small angles accurate where 2 * acos(w) would not.
  angleRad = 2.0f * Mathf::Atan2(vecLen, q.w);
  if (vecLen > 1e-20f) {
    axis = {q.x / vecLen, q.y / vecLen, q.z / vecLen};
  } else {
    axis = Vector3::right;
  }
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  const Vector3 zAxis = forward.normalized();
  if (zAxis == Vector3::zero) {
    MathLog("Look rotation viewing vector is zero");
    return identity;
  }
  const Vector3 xAxis = Vector3::Cross(upwards.normalized(), zAxis);
  const float xLen = xAxis.magnitude();
  if (xLen < Vector3::kEpsilon) {
    // up is zero or parallel to forward: no roll can be derived, so take the shortest turn.
    return FromToRotation(Vector3::forward, zAxis);
  }
  const Vector3 xUnit = xAxis / xLen;
  return internal::QuaternionFromBasis(xUnit, Vector3::Cross(zAxis, xUnit), zAxis);
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection) {
  const Vector3 a = fromDirection.normalized();
  const Vector3 b = toDirection.normalized();
  if (a == Vector3::zero || b == Vector3::zero) return identity;
  // Axis from the cross product and angle from atan2(|a x b|, a . b): both stay accurate for
  // nearly parallel and nearly opposite directions, where forms built on 1 + a . b or a + b lose
  // the small component to cancellation.
  const Vector3 c = Vector3::Cross(a, b);
  const float sinAngle = c.magnitude();
  const float cosAngle = Vector3::Dot(a, b);
  if (sinAngle < 1e-7f) {
    if (cosAngle > 0.0f) return identity;
    // Opposite: half a turn about any axis perpendicular to from.
    const Vector3 axis = internal::AnyPerpendicular(a);
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  const float half = 0.5f * Mathf::Atan2(sinAngle, cosAngle);
  const float k = Mathf::Sin(half) / sinAngle;
  return Normalize({c.x * k, c.y * k, c.z * k, Mathf::Cos(half)});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
  if (dot > 1.0f - kEpsilon) return 0.0f;
  return Mathf::Acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  const float s = 1.0f - t;
  return Normalize({a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float dot = Dot(a, b);
  if (dot < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  // Nearly equal rotations: sin(theta) is too small to divide by; a normalised lerp is exact enough.
  if (dot > 0.9995f) return LerpUnclamped(a, b, t);
  const float theta = Mathf::Acos(Mathf::Min(dot, 1.0f));
  const float sinTheta = Mathf::Sin(theta);
  const float wa = Mathf::Sin((1.0f - t) * theta) / sinTheta;
  const float wb = Mathf::Sin(t * theta) / sinTheta;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const float mag = Mathf::Sqrt(Dot(q, q));
  if (mag < Mathf::Epsilon) return identity;
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::string Quaternion::ToString(std::string_view format) const {
  return internal::JoinFloats("(", format, ")", x, y, z, w);
}

Vector3 operator*(Quaternion q, Vector3 v) {
  // The rotation matrix of q applied to v.
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
          (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
          (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}

std::ostream& operator<<(std::ostream& os, const Quaternion& value) { return os << value.ToString("R"); }

}  // namespace engine
