#pragma once
// Small builders for raw and post rows used by the stage tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include "clipwright/pipeline/motion_stream.h"

namespace clipwright::test_support {

struct Q {
  float w = 1.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Q axis_angle(float ax, float ay, float az, float radians) {
  const float s = std::sin(radians * 0.5f);
  return {std::cos(radians * 0.5f), ax * s, ay * s, az * s};
}

inline Q mul(const Q& a, const Q& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
          a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

inline float angle_between_deg(const Q& a, const Q& b) {
  float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
  if (d > 1.0f) d = 1.0f;
  return 2.0f * std::acos(d) * 57.29578f;
}

// Writes q as the first two matrix columns stored row by row (a.x, b.x, a.y, b.y, a.z, b.z).
inline void put_six(float* f, const Q& q) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  f[0] = 1.0f - 2.0f * (y * y + z * z);
  f[1] = 2.0f * (x * y - w * z);
  f[2] = 2.0f * (x * y + w * z);
  f[3] = 1.0f - 2.0f * (x * x + z * z);
  f[4] = 2.0f * (x * z - w * y);
  f[5] = 2.0f * (y * z + w * x);
}

inline void put_quat(float* f, const Q& q) {
  f[0] = q.w;
  f[1] = q.x;
  f[2] = q.y;
  f[3] = q.z;
}

inline Q get_quat(const float* f) { return {f[0], f[1], f[2], f[3]}; }

// A stream of identity rotations, zero positions and the given frame ids.
inline MotionStream make_stream(int32_t fpf, const std::vector<uint32_t>& fids) {
  MotionStream s;
  s.fpf = fpf;
  s.fids = fids;
  s.floats.assign(fids.size() * static_cast<size_t>(fpf), 0.0f);
  const int rot_base = fpf == kRawFloatsPerFrame ? 75 : 165;
  const int joints = fpf == kRawFloatsPerFrame ? 25 : 55;
  for (size_t i = 0; i < fids.size(); ++i) {
    for (int j = 0; j < joints; ++j) put_six(s.row(i) + rot_base + 6 * j, Q{});
  }
  return s;
}

inline std::vector<uint32_t> consecutive_fids(uint32_t first, size_t n) {
  std::vector<uint32_t> f(n);
  for (size_t i = 0; i < n; ++i) f[i] = first + static_cast<uint32_t>(i);
  return f;
}

}  // namespace clipwright::test_support
