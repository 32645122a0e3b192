#pragma once
// Minimal vector and quaternion helpers for building synthetic poses. Quaternions are scalar
// first (w, x, y, z) and combine with the Hamilton product.

#include <cmath>

namespace clipwright::synth {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalized(Vec3 a) {
  const double l = length(a);
  return l > 1e-12 ? a * (1.0 / l) : Vec3{};
}

struct Quat {
  double w = 1.0, x = 0.0, y = 0.0, z = 0.0;
};

inline Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
inline Quat conj(const Quat& q) { return {q.w, -q.x, -q.y, -q.z}; }
inline Quat normalized(const Quat& q) {
  const double l = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return {q.w / l, q.x / l, q.y / l, q.z / l};
}
// Rotation by `radians` about the unit axis.
inline Quat axis_angle(Vec3 axis, double radians) {
  const double s = std::sin(radians * 0.5);
  return {std::cos(radians * 0.5), axis.x * s, axis.y * s, axis.z * s};
}
inline Vec3 rotate(const Quat& q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = cross(u, v) * 2.0;
  return v + t * q.w + cross(u, t);
}
// Shortest rotation taking unit vector a onto unit vector b.
inline Quat swing(Vec3 a, Vec3 b) {
  const double d = dot(a, b);
  if (d < -0.999999) {
    Vec3 axis = normalized(cross(a, Vec3{1.0, 0.0, 0.0}));
    if (length(axis) < 1e-6) axis = normalized(cross(a, Vec3{0.0, 1.0, 0.0}));
    return {0.0, axis.x, axis.y, axis.z};
  }
  const Vec3 c = cross(a, b);
  return normalized(Quat{1.0 + d, c.x, c.y, c.z});
}

}  // namespace clipwright::synth
