// Vector and quaternion helpers of the motion solver (float32 throughout).
//
// Quaternions are stored w, x, y, z (scalar first) and combined with Hamilton
// products. The six-value rotation form is the first two columns of the
// rotation matrix: first column (local x axis), then second column (local y).
// Every division by a length adds 1e-8 to the length.
#pragma once

#include <cmath>

namespace clipwright {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Zero-initialised by default (pose arrays grow zero-filled); use kQuatIdentity.
struct Quat {
  float w = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline constexpr Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr float kLengthEpsilon = 1e-8f;

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline float distance(Vec3 a, Vec3 b) { return length(a - b); }
inline bool is_finite(Vec3 a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

inline Quat operator*(Quat q, float s) { return {q.w * s, q.x * s, q.y * s, q.z * s}; }
inline Quat operator+(Quat a, Quat b) { return {a.w + b.w, a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Quat operator-(Quat q) { return {-q.w, -q.x, -q.y, -q.z}; }
inline float dot(Quat a, Quat b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
inline Quat conj(Quat q) { return {q.w, -q.x, -q.y, -q.z}; }
inline Vec3 vector_part(Quat q) { return {q.x, q.y, q.z}; }
inline bool is_finite(Quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// a ⊗ b, the Hamilton product.
Quat quat_mul(Quat a, Quat b);
// v rotated by q (q assumed unit).
Vec3 quat_rotate(Quat q, Vec3 v);
// v / (|v| + 1e-8).
Vec3 normalize_eps(Vec3 v);
// q / (|q| + 1e-8).
Quat quat_normalize_eps(Quat q);
// Rotation by angle radians about a unit axis.
Quat quat_axis_angle(Vec3 axis, float angle);
// Spherical interpolation along the shorter arc; nearly equal inputs take a
// normalised linear blend. t in [0, 1].
Quat quat_slerp(Quat a, Quat b, float t);

// The arc quat_slerp(a, b, t) follows, worked out once for several t:
// SlerpArc(a, b).at(t) is quat_slerp(a, b, t) bit for bit.
class SlerpArc {
 public:
  SlerpArc(Quat a, Quat b);
  Quat at(float t) const;

 private:
  Quat a_;
  Quat b_;  // on a's side of the sphere
  Quat u_;  // unit direction from a towards b, orthogonal to a
  float theta_ = 0.0f;
  bool linear_ = false;
};

struct RotationColumns {
  Vec3 a;  // first column, the local x axis
  Vec3 b;  // second column, the local y axis
};
RotationColumns quat_to_columns(Quat q);
// Unit quaternion of the rotation whose first two columns are a and b
// (a used as given, b re-orthogonalised).
Quat quat_from_columns(Vec3 a, Vec3 b);
// Unit quaternion of the matrix with the given three columns (branch-wise
// conversion, normalised with epsilon).
Quat quat_from_matrix_columns(Vec3 c0, Vec3 c1, Vec3 c2);

// One Euro smoothing state of a rotation in column form: six channels of
// (filtered value, filtered derivative).
struct RotationFilterState {
  float value[6] = {};
  float derivative[6] = {};
};
// Smooths q (rate in Hz, min_cutoff in Hz, beta per unit speed); `initialised`
// says whether the state holds a previous value (the caller sets it after).
Quat filter_rotation(RotationFilterState& state, bool initialised, Quat q, Quat previous,
                     float rate, float min_cutoff, float beta);

}  // namespace clipwright
