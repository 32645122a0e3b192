// Comparison helpers for the foundation math tests, with named tolerances.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

constexpr float kPosTol = 1e-4f;    // metres, after a few float operations
constexpr float kAngleTol = 1e-3f;  // degrees
constexpr float kQuatTol = 1e-5f;   // on 1 - |dot|, i.e. the same rotation within ~0.5 degree·1e-2

inline ::testing::AssertionResult Near(engine::Vector3 a, engine::Vector3 b, float tol) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << a.ToString("F6") << " vs " << b.ToString("F6");
}

// The same rotation (q and -q are the same rotation).
inline ::testing::AssertionResult SameRotation(engine::Quaternion a, engine::Quaternion b,
                                               float tol = kQuatTol) {
  const float d = std::fabs(engine::Quaternion::Dot(a, b));
  if (1.0f - d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString("F6") << " vs " << b.ToString("F6")
                                       << " |dot| " << d;
}

inline ::testing::AssertionResult Near(const engine::Matrix4x4& a, const engine::Matrix4x4& b,
                                       float tol) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(a[i] - b[i]) > tol) {
      return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i]
                                           << "\n" << a.ToString() << "vs\n" << b.ToString();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace appweave::test_support
