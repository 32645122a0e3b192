/*
 * Converts rotations between quaternion, matrix-column and axis-angle form, blends them along an
 * arc and smooths them over time. SlerpArc does the angle work in its constructor, so at() just
 * evaluates the arc. filter_rotation turns a quaternion into columns, filters the six numbers and
 * rebuilds a rotation through quat_from_columns, which squares up the axes for
 * quat_from_matrix_columns. Data is carried from call to call in the caller's RotationFilterState.
 */
#include "clipwright/postprocessor/rotation_math.h"

#include <algorithm>

namespace clipwright {
namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kInvTwoPi = 0.15915494f;
}  // namespace

Quat quat_mul(Quat a, Quat b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Vec3 quat_rotate(Quat q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

Vec3 normalize_eps(Vec3 v) {
  const float inv = 1.0f / (length(v) + kLengthEpsilon);
  return v * inv;
}

Quat quat_normalize_eps(Quat q) {
  const float len = std::sqrt(dot(q, q));
  return q * (1.0f / (len + kLengthEpsilon));
}

Quat quat_axis_angle(Vec3 axis, float angle) {
  const float s = std::sin(angle * 0.5f);
  return {std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s};
}

SlerpArc::SlerpArc(Quat a, Quat b) : a_(a), b_(b), u_{} {
  float d = dot(a, b);
  // q and -q are the same rotation, so b is negated to take the shorter way round.
  if (d < 0.0f) {
    b_ = -b;
    d = -d;
  }
  // Rounding can push the dot product of unit inputs just past 1, where acos would give NaN.
  linear_ = d > 1.0f;
  if (!linear_) {
    theta_ = std::acos(d);
    linear_ = theta_ < 1e-5f;
  }
  // Removing a's share of b leaves the perpendicular part. With a the identity and b 90 degrees
  // about x, theta_ is 45 degrees and at(0.5) is a 45 degree turn.
  if (!linear_) u_ = quat_normalize_eps(b_ + a * (-d));
}

Quat SlerpArc::at(float t) const {
  if (linear_) return quat_normalize_eps(a_ * (1.0f - t) + b_ * t);
  return a_ * std::cos(t * theta_) + u_ * std::sin(t * theta_);
}

Quat quat_slerp(Quat a, Quat b, float t) { return SlerpArc(a, b).at(t); }

RotationColumns quat_to_columns(Quat q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  return {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y)},
          {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)}};
}

Quat quat_from_matrix_columns(Vec3 c0, Vec3 c1, Vec3 c2) {
  const float m00 = c0.x, m10 = c0.y, m20 = c0.z;
  const float m01 = c1.x, m11 = c1.y, m21 = c1.z;
  const float m02 = c2.x, m12 = c2.y, m22 = c2.z;
  Quat q;
  // The branch picks a component whose own entry is at least 1 for a rotation matrix, so
  // normalising never meets a tiny length. A half turn about x has diagonal (1, -1, -1) and gives
  // (0, 4, 0, 0) before scaling.
  if (m22 < 0.0f) {
    if (m00 > m11) {
      q = {m21 - m12, 1.0f + m00 - m11 - m22, m01 + m10, m02 + m20};
    } else {
      q = {m02 - m20, m01 + m10, 1.0f - m00 + m11 - m22, m21 + m12};
    }
  } else {
    if (m00 < -m11) {
      q = {m10 - m01, m02 + m20, m21 + m12, 1.0f - m00 - m11 + m22};
    } else {
      q = {1.0f + m00 + m11 + m22, m21 - m12, m02 - m20, m10 - m01};
    }
  }
  return quat_normalize_eps(q);
}

Quat quat_from_columns(Vec3 a, Vec3 b) {
  const Vec3 c = normalize_eps(cross(a, b));
  const Vec3 b2 = normalize_eps(cross(c, a));
  return quat_from_matrix_columns(a, b2, c);
}

Quat filter_rotation(RotationFilterState& state, bool initialised, Quat q, Quat previous,
                     float rate, float min_cutoff, float beta) {
  // The columns are equal for q and -q, so this sign reaches the result only through the early
  // return below.
  if (initialised && dot(q, previous) < 0.0f) q = -q;
  const RotationColumns cols = quat_to_columns(q);
  const float x[6] = {cols.a.x, cols.a.y, cols.a.z, cols.b.x, cols.b.y, cols.b.z};
  float out[6];
  if (!initialised) {
    for (int i = 0; i < 6; ++i) {
      state.value[i] = x[i];
      state.derivative[i] = 0.0f;
      out[i] = x[i];
    }
  } else {
    const float te = 1.0f / rate;
    const float a_d = 1.0f / (1.0f + kInvTwoPi / te);  // derivative cut-off 1 Hz
    for (int i = 0; i < 6; ++i) {
      // Speed is measured against the last filtered value, so it must be taken before that value
      // is overwritten.
      const float dx = (x[i] - state.value[i]) * rate;
      state.derivative[i] = a_d * dx + (1.0f - a_d) * state.derivative[i];
      const float cutoff = min_cutoff + beta * std::fabs(state.derivative[i]);
      const float a = 1.0f / (1.0f + (1.0f / (kTwoPi * cutoff)) / te);
      state.value[i] = a * x[i] + (1.0f - a) * state.value[i];
      out[i] = state.value[i];
    }
  }
  const Vec3 ca{out[0], out[1], out[2]};
  const Vec3 cb{out[3], out[4], out[5]};
  // Filtering the channels separately can shrink the columns or make them parallel, and then they
  // define no rotation. The unfiltered q is returned instead, while the state keeps the filtered
  // values.
  if (length(ca) < 1e-5f || length(cross(ca, cb)) < 1e-5f) return quat_normalize_eps(q);
  return quat_normalize_eps(quat_from_columns(ca, cb));
}

}  // namespace clipwright
