#include "clipwright/pipeline/twist_repair.h"

#include <cmath>

namespace clipwright {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kDegPerHalfRad = 114.59155902616465;

// Scalar part and vector part (unnormalised by 4w) of the quaternion of r.
struct HalfAngle {
  double w;
  double k;
};
HalfAngle half_angle(const RotationMatrix& r) {
  const double u = 1.0 + r[0] + r[4] + r[8];
  const double w = u > 0.0 ? 0.5 * std::sqrt(u) : 0.0;
  const double k = u > 0.0 ? 4.0 * w + 1e-12 : 1e-12;
  return {w, k};
}

}  // namespace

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
  const double t = degrees / kDegPerRad;
  const double c = std::cos(t);
  const double s = std::sin(t);
  const double v = 1.0 - c;
  const double x = a[0], y = a[1], z = a[2];
  return {c + v * x * x,     v * x * y - z * s, v * x * z + y * s,
          v * x * y + z * s, c + v * y * y,     v * y * z - x * s,
          v * x * z - y * s, v * y * z + x * s, c + v * z * z};
}

double twist_angle(const RotationMatrix& r, const AxisVector& a) {
  const HalfAngle h = half_angle(r);
  const double vx = (r[7] - r[5]) / h.k;
  const double vy = (r[2] - r[6]) / h.k;
  const double vz = (r[3] - r[1]) / h.k;
  return std::atan2(vx * a[0] + vy * a[1] + vz * a[2], h.w) * kDegPerHalfRad;
}

RotationMatrix mat3_slerp(const RotationMatrix& a, const RotationMatrix& b, double t) {
  const RotationMatrix r = mat3_mul_transposed(a, b);
  const HalfAngle h = half_angle(r);
  if (h.w > 0.999999999) return a;
  const double vx = (r[7] - r[5]) / h.k;
  const double vy = (r[2] - r[6]) / h.k;
  const double vz = (r[3] - r[1]) / h.k;
  const double len = std::sqrt(vx * vx + vy * vy + vz * vz);
  const double angle = std::atan2(len, h.w) * kDegPerHalfRad * t;
  const AxisVector axis{vx / (len + 1e-12), vy / (len + 1e-12), vz / (len + 1e-12)};
  return mat3_mul(a, mat3_from_axis_angle(axis, angle));
}

double wrap_degrees(double x) {
  double r = std::fmod(x + 180.0, 360.0);
  if (r < 0.0) r += 360.0;
  return r - 180.0;
}

void twist_series(const RotationTable& pose, const TwistSide& side, const AxisVector& axis,
                  std::vector<double>& series) {
  series.resize(pose.rows);
  double previous_raw = 0.0;
  for (size_t r = 0; r < pose.rows; ++r) {
    const double raw = twist_angle(mat3_mul(pose.at(r, side.forearm), pose.at(r, side.hand)), axis);
    series[r] = r == 0 ? raw : series[r - 1] + wrap_degrees(raw - previous_raw);
    previous_raw = raw;
  }
}

void ease_span(RotationTable& pose, const TwistSide& side, int64_t first, int64_t last) {
  if (last <= first + 1 || first < 0 || static_cast<size_t>(last) >= pose.rows) return;
  const double span = static_cast<double>(last - first);
  auto ease_joint = [&](int joint) {
    const RotationMatrix from = pose.at(static_cast<size_t>(first), joint);
    const RotationMatrix to = pose.at(static_cast<size_t>(last), joint);
    for (int64_t j = 1; j < last - first; ++j) {
      const double t = 0.5 * (1.0 - std::cos(kPi * static_cast<double>(j) / span));
      pose.at(static_cast<size_t>(first + j), joint) = mat3_slerp(from, to, t);
    }
  };
  ease_joint(side.hand);
  for (int f = side.first_finger; f < side.end_finger; ++f) ease_joint(f);
}

void unwind_spin(RotationTable& pose, const TwistSide& side, const AxisVector& axis,
                 const std::vector<double>& series, int64_t first, int64_t last, int32_t turns) {
  if (first < 0 || last < first || static_cast<size_t>(last) >= pose.rows || series.size() < pose.rows) return;
  const double span = static_cast<double>(last - first > 1 ? last - first : 1);
  const double start = series[static_cast<size_t>(first)];
  const double end = series[static_cast<size_t>(last)] - 360.0 * turns;
  for (int64_t q = first; q <= last; ++q) {
    const double alpha = 0.5 * (1.0 - std::cos(kPi * static_cast<double>(q - first) / span));
    const double desired = alpha * end + (1.0 - alpha) * start;
    RotationMatrix& hand = pose.at(static_cast<size_t>(q), side.hand);
    const double current = twist_angle(mat3_mul(pose.at(static_cast<size_t>(q), side.forearm), hand), axis);
    hand = mat3_mul(hand, mat3_from_axis_angle(axis, wrap_degrees(desired - current)));
  }
}

}  // namespace clipwright
