/*
 * Measures how far a hand is twisted about an axis, and rewrites hand and finger rotations to ease
 * out or unwind faults. RotationTable supplies the local rotations, either from a dense array or
 * decoded on demand from the post stream with changes kept beside it, so the stream itself is not
 * written here. twist_series turns the per-row angles into a continuous curve, and unwind_spin
 * needs that curve as it was before the repair. ease_span works without it, blending between two
 * boundary rows. Both repairs go through get and set, so a later one sees what an earlier one
 * changed.
 */
#include "clipwright/pipeline/twist_repair.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace clipwright {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegPerRad = 57.29577951308232;
// Twice kDegPerRad, because atan2 on quaternion parts yields half the rotation angle.
constexpr double kDegPerHalfRad = 114.59155902616465;

// Scalar part and vector part (unnormalised by 4w) of the quaternion of r.
struct HalfAngle {
  double w;
  double k;
};
HalfAngle half_angle(const RotationMatrix& r) {
  // The trace of a rotation is 1 + 2 cos(angle), which makes u four times w squared. Rounding near
  // a half turn can push u to zero or below, and the tests keep sqrt from returning NaN.
  const double u = 1.0 + r[0] + r[4] + r[8];
  const double w = u > 0.0 ? 0.5 * std::sqrt(u) : 0.0;
  // The small term keeps k above zero, so callers divide by it without a check.
  const double k = u > 0.0 ? 4.0 * w + 1e-12 : 1e-12;
  return {w, k};
}

}  // namespace

RotationTable::RotationTable(size_t rows, int joints, const RotationMatrix& fill)
    : rows_(rows), joints_(joints), dense_(rows * static_cast<size_t>(joints), fill) {}

RotationTable::RotationTable(const MotionStream& post, std::span<const int> held)
    : rows_(post.rows()),
      joints_(kPostJoints),
      post_(&post),
      held_slot_(kPostJoints, -1),
      row_set_(post.rows(), 0) {
  for (const int joint : held) {
    // A joint listed twice keeps its first slot, so held_count_ counts distinct joints. Listed
    // joints must lie in 0 .. kPostJoints - 1, as they index held_slot_ unchecked.
    if (held_slot_[static_cast<size_t>(joint)] < 0)
      held_slot_[static_cast<size_t>(joint)] = static_cast<int8_t>(held_count_++);
  }
  held_.resize(rows_ * static_cast<size_t>(held_count_));
  for (size_t r = 0; r < rows_; ++r) {
    for (int j = 0; j < kPostJoints; ++j) {
      const int slot = held_slot_[static_cast<size_t>(j)];
      if (slot >= 0)
        held_[r * static_cast<size_t>(held_count_) + static_cast<size_t>(slot)] =
            matrix_from_six(post.row(r) + kPostRow.rotation(j));
    }
  }
}

RotationMatrix RotationTable::get(size_t row, int joint) const {
  if (post_ == nullptr) return dense_[index(row, joint)];
  if (const int slot = held_slot_[static_cast<size_t>(joint)]; slot >= 0)
    return held_[row * static_cast<size_t>(held_count_) + static_cast<size_t>(slot)];
  // The row flag spares a hash lookup on rows where no unheld joint was set. A flagged row can
  // still lack this joint, which then falls through to the stream.
  if (row_set_[row]) {
    const auto it = changed_.find(index(row, joint));
    if (it != changed_.end()) return it->second;
  }
  return matrix_from_six(post_->row(row) + kPostRow.rotation(joint));
}

void RotationTable::get_range(size_t row, int first_joint, int count, RotationMatrix* out) const {
  if (post_ == nullptr) {
    for (int k = 0; k < count; ++k) out[k] = get(row, first_joint + k);
    return;
  }
  // Decodes the whole run at once, then replaces the entries that may differ from the stream: held
  // joints and joints on a flagged row. The rest already equal what get would return, because both
  // decoders agree bit for bit.
  matrices_from_six(post_->row(row) + kPostRow.rotation(first_joint), count, out);
  for (int k = 0; k < count; ++k) {
    const int joint = first_joint + k;
    if (held_slot_[static_cast<size_t>(joint)] >= 0 || row_set_[row]) out[k] = get(row, joint);
  }
}

void RotationTable::set(size_t row, int joint, const RotationMatrix& m) {
  if (post_ == nullptr) {
    dense_[index(row, joint)] = m;
    return;
  }
  // Held joints are overwritten in place and do not raise row_set_, which concerns changed_ alone.
  // get also tests the held slot first, so both must keep this order.
  if (const int slot = held_slot_[static_cast<size_t>(joint)]; slot >= 0) {
    held_[row * static_cast<size_t>(held_count_) + static_cast<size_t>(slot)] = m;
    return;
  }
  row_set_[row] = 1;
  changed_[index(row, joint)] = m;
}

RotationMatrix matrix_from_six(const float* f) {
  double a[3] = {f[0], f[2], f[4]};
  double b[3] = {f[1], f[3], f[5]};
  // The added 1e-12 avoids a division by zero: six zero floats yield an all-zero matrix instead of
  // NaN.
  const double al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) + 1e-12;
  for (double& v : a) v /= al;
  const double ab = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  for (int i = 0; i < 3; ++i) b[i] -= ab * a[i];
  const double bl = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]) + 1e-12;
  for (double& v : b) v /= bl;
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // a, b and c are the columns, so row-major order interleaves them.
  return {a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]};
}

void matrices_from_six(const float* six, int count, RotationMatrix* out) {
  int k = 0;
#if defined(__SSE2__)
  // Two rotations side by side in double lanes: per lane the operations of matrix_from_six in
  // the same order (double add, sub, mul, div and sqrt are correctly rounded either way).
  for (; k + 2 <= count; k += 2) {
    const float* p = six + 6 * k;
    const float* q = p + 6;
    // _mm_set_pd takes the high lane first, so rotation k sits in lane 0 and k + 1 in lane 1.
    __m128d a[3] = {_mm_set_pd(q[0], p[0]), _mm_set_pd(q[2], p[2]), _mm_set_pd(q[4], p[4])};
    __m128d b[3] = {_mm_set_pd(q[1], p[1]), _mm_set_pd(q[3], p[3]), _mm_set_pd(q[5], p[5])};
    const __m128d eps = _mm_set1_pd(1e-12);
    const __m128d al = _mm_add_pd(
        _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(a[0], a[0]), _mm_mul_pd(a[1], a[1])),
                               _mm_mul_pd(a[2], a[2]))),
        eps);
    for (__m128d& v : a) v = _mm_div_pd(v, al);
    const __m128d ab = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a[0], b[0]), _mm_mul_pd(a[1], b[1])),
                                  _mm_mul_pd(a[2], b[2]));
    for (int i = 0; i < 3; ++i) b[i] = _mm_sub_pd(b[i], _mm_mul_pd(ab, a[i]));
    const __m128d bl = _mm_add_pd(
        _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(b[0], b[0]), _mm_mul_pd(b[1], b[1])),
                               _mm_mul_pd(b[2], b[2]))),
        eps);
    for (__m128d& v : b) v = _mm_div_pd(v, bl);
    const __m128d c[3] = {_mm_sub_pd(_mm_mul_pd(a[1], b[2]), _mm_mul_pd(a[2], b[1])),
                          _mm_sub_pd(_mm_mul_pd(a[2], b[0]), _mm_mul_pd(a[0], b[2])),
                          _mm_sub_pd(_mm_mul_pd(a[0], b[1]), _mm_mul_pd(a[1], b[0]))};
    alignas(16) double lanes[9][2];
    const __m128d* order[9] = {&a[0], &b[0], &c[0], &a[1], &b[1], &c[1], &a[2], &b[2], &c[2]};
    for (int e = 0; e < 9; ++e) _mm_store_pd(lanes[e], *order[e]);
    for (int e = 0; e < 9; ++e) {
      out[k][static_cast<size_t>(e)] = lanes[e][0];
      out[k + 1][static_cast<size_t>(e)] = lanes[e][1];
    }
  }
#endif
  // Takes the odd rotation left by the paired loop, or all of them without SSE2. With count 5 the
  // pairs cover 0 to 3 and this decodes 4.
  for (; k < count; ++k) out[k] = matrix_from_six(six + 6 * k);
}

RotationMatrix mat3_mul(const RotationMatrix& a, const RotationMatrix& b) {
  RotationMatrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    }
  }
  return r;
}

RotationMatrix mat3_mul_transposed(const RotationMatrix& a, const RotationMatrix& b) {
  RotationMatrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[3 * i + j] = a[i] * b[j] + a[3 + i] * b[3 + j] + a[6 + i] * b[6 + j];
    }
  }
  return r;
}

RotationMatrix mat3_from_axis_angle(const AxisVector& a, double degrees) {
  // Rodrigues' formula, which relies on the axis having unit length.
  const double t = degrees / kDegPerRad;
  const double c = std::cos(t);
  const double s = std::sin(t);
  const double v = 1.0 - c;
  const double x = a[0], y = a[1], z = a[2];
  return {c + v * x * x,     v * x * y - z * s, v * x * z + y * s,
          v * x * y + z * s, c + v * y * y,     v * y * z - x * s,
          v * x * z - y * s, v * y * z + x * s, c + v * z * z};
}

// Projects the quaternion's vector part on the axis and takes atan2 against the scalar part. A 90
// degree turn about z gives w and vz of 0.7071, an atan2 of pi / 4, and so 90. As w is never
// negative, the result stays within -180 .. 180; following further turns is left to twist_series.
double twist_angle(const RotationMatrix& r, const AxisVector& a) {
  const HalfAngle h = half_angle(r);
  const double vx = (r[7] - r[5]) / h.k;
  const double vy = (r[2] - r[6]) / h.k;
  const double vz = (r[3] - r[1]) / h.k;
  return std::atan2(vx * a[0] + vy * a[1] + vz * a[2], h.w) * kDegPerHalfRad;
}

RotationMatrix mat3_slerp(const RotationMatrix& a, const RotationMatrix& b, double t) {
  // The step from a to b in a's own frame, which is why the partial turn is multiplied on the
  // right of a at the end.
  const RotationMatrix r = mat3_mul_transposed(a, b);
  const HalfAngle h = half_angle(r);
  // Below about 0.005 degrees the vector part is too small to give a dependable axis.
  if (h.w > 0.999999999) return a;
  const double vx = (r[7] - r[5]) / h.k;
  const double vy = (r[2] - r[6]) / h.k;
  const double vz = (r[3] - r[1]) / h.k;
  const double len = std::sqrt(vx * vx + vy * vy + vz * vz);
  // len and w are both non-negative, so the full angle lies in 0 .. 180 and the blend takes the
  // shorter way round.
  const double angle = std::atan2(len, h.w) * kDegPerHalfRad * t;
  const AxisVector axis{vx / (len + 1e-12), vy / (len + 1e-12), vz / (len + 1e-12)};
  return mat3_mul(a, mat3_from_axis_angle(axis, angle));
}

double wrap_degrees(double x) {
  // fmod keeps the sign of its first argument, hence the shift below. For -190 it gives -10, then
  // 350, and the result is 170; exactly 180 comes out as -180.
  double r = std::fmod(x + 180.0, 360.0);
  if (r < 0.0) r += 360.0;
  return r - 180.0;
}

void twist_series(const RotationTable& pose, const TwistSide& side, const AxisVector& axis,
                  std::vector<double>& series) {
  series.resize(pose.rows());
  double previous_raw = 0.0;
  for (size_t r = 0; r < pose.rows(); ++r) {
    const double raw = twist_angle(mat3_mul(pose.get(r, side.forearm), pose.get(r, side.hand)), axis);
    // Adding the wrapped step makes a reading that goes from 170 to -175 continue to 185 instead
    // of dropping by 345. This holds while the true twist moves less than 180 degrees between
    // neighbouring rows.
    series[r] = r == 0 ? raw : series[r - 1] + wrap_degrees(raw - previous_raw);
    previous_raw = raw;
  }
}

void ease_span(RotationTable& pose, const TwistSide& side, int64_t first, int64_t last) {
  if (last <= first + 1 || first < 0 || static_cast<size_t>(last) >= pose.rows()) return;
  const double span = static_cast<double>(last - first);
  auto ease_joint = [&](int joint) {
    const RotationMatrix from = pose.get(static_cast<size_t>(first), joint);
    const RotationMatrix to = pose.get(static_cast<size_t>(last), joint);
    for (int64_t j = 1; j < last - first; ++j) {
      // The weight leaves 0 and reaches 1 with zero slope. Over a span of 4 the inner rows get
      // about 0.146, 0.5 and 0.854.
      const double t = 0.5 * (1.0 - std::cos(kPi * static_cast<double>(j) / span));
      pose.set(static_cast<size_t>(first + j), joint, mat3_slerp(from, to, t));
    }
  };
  ease_joint(side.hand);
  for (int f = side.first_finger; f < side.end_finger; ++f) ease_joint(f);
}

void unwind_spin(RotationTable& pose, const TwistSide& side, const AxisVector& axis,
                 const std::vector<double>& series, int64_t first, int64_t last, int32_t turns) {
  if (first < 0 || last < first || static_cast<size_t>(last) >= pose.rows() ||
      series.size() < pose.rows())
    return;
  // At least 1, so a one-row window does not divide by zero.
  const double span = static_cast<double>(last - first > 1 ? last - first : 1);
  const double start = series[static_cast<size_t>(first)];
  // Taking off whole turns leaves the last row's orientation as it was, so the rows after it still
  // join on. With start 10, series 375 on the last row and one turn, the target is 15 and the
  // middle row aims for 12.5.
  const double end = series[static_cast<size_t>(last)] - 360.0 * turns;
  for (int64_t q = first; q <= last; ++q) {
    const double alpha = 0.5 * (1.0 - std::cos(kPi * static_cast<double>(q - first) / span));
    const double desired = alpha * end + (1.0 - alpha) * start;
    const auto row = static_cast<size_t>(q);
    const RotationMatrix hand = pose.get(row, side.hand);
    const double current = twist_angle(mat3_mul(pose.get(row, side.forearm), hand), axis);
    // Placed on the right of hand, the correction adds to the twist of forearm * hand and keeps
    // the direction in which that product carries the axis.
    pose.set(row, side.hand, mat3_mul(hand, mat3_from_axis_angle(axis, wrap_degrees(desired - current))));
  }
}

}  // namespace clipwright
