#include "clipwright/pipeline/prefilter.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "clipwright/pipeline/butterworth.h"
#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/run_log.h"
#include "clipwright/pipeline/six_float_rotation.h"

namespace clipwright {
namespace {

constexpr RowLayout kRaw = kRawRow.pose;
constexpr std::size_t kJoints = kRawBodyJoints;
constexpr std::size_t kPosCols = 3 * kJoints;   // the positions section, one working row
constexpr std::size_t kQuatCols = 4 * kJoints;  // one working row of quaternions
constexpr float kRowDt = 0.05f;  // seconds per raw row

// Six floats (columns a, b of a rotation matrix stored row by row) to a unit quaternion, the
// columns re-orthonormalised first (not the solver's quat_from_columns: a is normalised here too).
Quat orthonormal_quat_from_six(const float* f) {
  float ax = f[0], ay = f[2], az = f[4];
  float bx = f[1], by = f[3], bz = f[5];
  const float al = std::sqrt(ax * ax + ay * ay + az * az) + 1e-12f;
  ax /= al;
  ay /= al;
  az /= al;
  const float ab = ax * bx + ay * by + az * bz;
  bx -= ab * ax;
  by -= ab * ay;
  bz -= ab * az;
  const float bl = std::sqrt(bx * bx + by * by + bz * bz) + 1e-12f;
  bx /= bl;
  by /= bl;
  bz /= bl;
  const float cx = ay * bz - az * by;
  const float cy = az * bx - ax * bz;
  const float cz = ax * by - ay * bx;
  const float m00 = ax, m10 = ay, m20 = az;
  const float m01 = bx, m11 = by, m21 = bz;
  const float m02 = cx, m12 = cy, m22 = cz;
  const float t = m00 + m11 + m22;
  Quat q{};
  if (t > 0.0f) {
    const float s = 2.0f * std::sqrt(t + 1.0f);
    q = {s / 4.0f, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 >= m11 && m00 >= m22) {
    const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
    q = {(m21 - m12) / s, s / 4.0f, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m22 <= m11) {
    const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
    q = {(m02 - m20) / s, (m01 + m10) / s, s / 4.0f, (m12 + m21) / s};
  } else {
    const float d = 1.0f + m22 - m00 - m11;
    float s = 0.0f;
    float z = 0.0f;
    if (d <= 1e-20f) {
      s = 2e-10f;
      z = 5e-11f;
    } else {
      s = 2.0f * std::sqrt(d);
      z = s / 4.0f;
    }
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, z};
  }
  const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return {q.w / len, q.x / len, q.y / len, q.z / len};
}

// Rotation vector (radians) of the step from quaternion a to quaternion b.
void rotation_step(const float* a, const float* b, float* out) {
  const float wa = a[0], xa = a[1], ya = a[2], za = a[3];
  const float wb = b[0], xb = b[1], yb = b[2], zb = b[3];
  // d = b * conj(a)
  float vx = wa * xb - wb * xa + (ya * zb - za * yb);
  float vy = wa * yb - wb * ya + (za * xb - xa * zb);
  float vz = wa * zb - wb * za + (xa * yb - ya * xb);
  float w = wa * wb + xa * xb + ya * yb + za * zb;
  if (w < 0.0f) {
    vx = -vx;
    vy = -vy;
    vz = -vz;
    w = -w;
  }
  const float s = std::sqrt(vx * vx + vy * vy + vz * vz);
  const float angle = std::atan2(s, w);
  const float k = s > 1e-12f ? angle / s : 1.0f;
  out[0] = vx * k;
  out[1] = vy * k;
  out[2] = vz * k;
}

// Replaces the non-finite values of a strided column by linear interpolation between the
// nearest finite values on either side, holding the nearest finite value before the first and
// after the last one. One bad sample would otherwise spread through both filter passes into
// every value of the column. A column without any finite value is left as it is.
void bridge_non_finite(float* column, std::size_t n, std::size_t stride) {
  auto at = [&](std::size_t i) -> float& { return column[i * stride]; };
  std::size_t previous = n;  // last finite index seen, n while there is none
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(at(i))) continue;
    if (previous == n) {
      for (std::size_t k = 0; k < i; ++k) at(k) = at(i);
    } else if (i - previous > 1) {
      const double a = at(previous);
      const double b = at(i);
      const double span = static_cast<double>(i - previous);
      for (std::size_t k = previous + 1; k < i; ++k) {
        at(k) = static_cast<float>(a + (b - a) * (static_cast<double>(k - previous) / span));
      }
    }
    previous = i;
  }
  if (previous == n) return;
  for (std::size_t k = previous + 1; k < n; ++k) at(k) = at(previous);
}

bool finite_quat(const float* q) {
  return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

void filter_segment(const ButterworthCoefficients& coeffs, MotionStream& raw, std::size_t first,
                    std::size_t n) {
  std::vector<float> pos(n * kPosCols);
  std::vector<float> quat(n * kQuatCols);
  for (std::size_t i = 0; i < n; ++i) {
    const float* row = raw.row(first + i);
    for (std::size_t k = 0; k < kPosCols; ++k) pos[i * kPosCols + k] = row[kRaw.positions() + k];
  }
  for (std::size_t k = 0; k < kPosCols; ++k) {
    bridge_non_finite(pos.data() + k, n, kPosCols);
    filtfilt(coeffs, pos.data() + k, n, kPosCols);
  }

  for (std::size_t i = 0; i < n; ++i) {
    const float* row = raw.row(first + i);
    for (std::size_t j = 0; j < kJoints; ++j) {
      const Quat q = orthonormal_quat_from_six(row + kRaw.rotation(j));
      float* dst = quat.data() + i * kQuatCols + 4 * j;
      dst[0] = q.w;
      dst[1] = q.x;
      dst[2] = q.y;
      dst[3] = q.z;
    }
  }
  // q and -q are the same rotation; filter a sign-continuous path through them. A row whose
  // rotation is not finite is stepped over, so the rows after it still follow the last good one
  // and the bridge across it joins rotations of the same sign.
  for (std::size_t j = 0; j < kJoints; ++j) {
    const float* p = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
      float* q = quat.data() + i * kQuatCols + 4 * j;
      if (!finite_quat(q)) continue;
      if (p != nullptr && q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3] * p[3] < 0.0f) {
        for (int c = 0; c < 4; ++c) q[c] = -q[c];
      }
      p = q;
    }
  }
  for (std::size_t k = 0; k < kQuatCols; ++k) {
    bridge_non_finite(quat.data() + k, n, kQuatCols);
    filtfilt(coeffs, quat.data() + k, n, kQuatCols);
  }
  for (std::size_t i = 0; i < n * kJoints; ++i) {
    float* q = quat.data() + 4 * i;
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    const double len = std::sqrt(w * w + x * x + y * y + z * z);
    q[0] = static_cast<float>(w / len);
    q[1] = static_cast<float>(x / len);
    q[2] = static_cast<float>(y / len);
    q[3] = static_cast<float>(z / len);
  }

  for (std::size_t i = 0; i < n; ++i) {
    float* row = raw.row(first + i);
    for (std::size_t k = 0; k < kPosCols; ++k) row[kRaw.positions() + k] = pos[i * kPosCols + k];
    for (std::size_t j = 0; j < kJoints; ++j) {
      const float* q = quat.data() + i * kQuatCols + 4 * j;
      quat_to_six(Quat{q[0], q[1], q[2], q[3]}, row + kRaw.rotation(j));
    }
    // Central differences inside, one-sided at the ends.
    for (std::size_t k = 0; k < kPosCols; ++k) {
      float v = 0.0f;
      if (i == 0) {
        v = (pos[kPosCols + k] - pos[k]) / kRowDt;
      } else if (i + 1 == n) {
        v = (pos[i * kPosCols + k] - pos[(i - 1) * kPosCols + k]) / kRowDt;
      } else {
        v = (pos[(i + 1) * kPosCols + k] - pos[(i - 1) * kPosCols + k]) / (2.0f * kRowDt);
      }
      row[kRaw.velocities() + k] = v;
    }
  }

  // Angular velocity of each pair of rows, then averaged onto the rows.
  std::vector<float> steps((n - 1) * kPosCols);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = 0; j < kJoints; ++j) {
      float* s = steps.data() + i * kPosCols + 3 * j;
      rotation_step(quat.data() + i * kQuatCols + 4 * j, quat.data() + (i + 1) * kQuatCols + 4 * j,
                    s);
      for (int c = 0; c < 3; ++c) s[c] *= 2.0f * 20.0f;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    float* row = raw.row(first + i);
    for (std::size_t k = 0; k < kPosCols; ++k) {
      float v = 0.0f;
      if (i == 0) {
        v = steps[k];
      } else if (i + 1 == n) {
        v = steps[(n - 2) * kPosCols + k];
      } else {
        v = 0.5f * (steps[(i - 1) * kPosCols + k] + steps[i * kPosCols + k]);
      }
      row[kRaw.angular_velocities() + k] = v;
    }
  }
}

}  // namespace

int run_prefilter(const StageParams& params, MotionStream& raw) {
  if (raw.fpf != kRawFloatsPerFrame || raw.fids.empty() || !raw.consistent()) {
    report_error("[clipwright] prefilter: bad raw stream\n");
    return -1;
  }
  ButterworthCoefficients coeffs;
  const float wn = params.body_butter_fc_hz / 10.0f;
  design_butterworth_lowpass(coeffs, static_cast<double>(wn));

  const std::size_t rows = raw.rows();
  std::size_t start = 0;
  for (std::size_t i = 1; i <= rows; ++i) {
    if (i == rows || starts_segment(raw.fids[i - 1], raw.fids[i])) {
      const std::size_t n = i - start;
      if (interrupted()) return -1;
      if (n >= 2) filter_segment(coeffs, raw, start, n);
      start = i;
    }
  }
  return 0;
}

}  // namespace clipwright
