#pragma once
// Shared expectations for the math tests: component-wise closeness with a named tolerance, and
// rotation equality that treats q and -q as the same rotation.

#include <gtest/gtest.h>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace engine::test {

inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance) {
  const Vector3 d = actual - expected;
  if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual.ToString("F6") << " is not within " << tolerance << " of "
                                       << expected.ToString("F6");
}

// Same rotation (q or -q) within toleranceDeg degrees.
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float toleranceDeg) {
  // Angle of the relative rotation conj(expected) * actual, as 2 atan2(|v|, |w|) in double: unlike
  // acos(dot), this stays accurate for nearly equal rotations.
  const double ax = actual.x, ay = actual.y, az = actual.z, aw = actual.w;
  const double ex = -expected.x, ey = -expected.y, ez = -expected.z, ew = expected.w;
  const double rx = ew * ax + ex * aw + ey * az - ez * ay;
  const double ry = ew * ay + ey * aw + ez * ax - ex * az;
  const double rz = ew * az + ez * aw + ex * ay - ey * ax;
  const double rw = ew * aw - ex * ax - ey * ay - ez * az;
  const double angleDeg = 2.0 * std::atan2(std::sqrt(rx * rx + ry * ry + rz * rz), std::fabs(rw)) * 57.29577951308232;
  if (angleDeg <= toleranceDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual.ToString("F6") << " differs from " << expected.ToString("F6")
                                       << " by " << angleDeg << " deg";
}

inline ::testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "element " << i % 4 << "," << i / 4 << ": " << actual[i]
                                           << " vs " << expected[i] << "\n" << actual.ToString();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace engine::test
