/*
 * Builds rigid matrices and whole poses from short literals, and compares matrices and vectors
 * either bit for bit or within a tolerance.
 */
#pragma once
// Small builders and comparisons shared by the pose tests.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/pose/PoseHierarchy.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave::test_support {

inline engine::Matrix4x4 Trs(engine::Vector3 p,
                             engine::Quaternion q = engine::Quaternion::identity) {
  return engine::Matrix4x4::TRS(p, q, engine::Vector3::one);
}

// A pose from parents and locals, with child lists built from the parents.
inline PoseHierarchy MakePose(std::vector<int> parents, std::vector<engine::Matrix4x4> locals) {
  // The child lists must be built before the next line moves parents away.
  auto children = PoseHierarchy::ChildListsFromParents(parents);
  return PoseHierarchy(std::move(parents), std::move(children), std::move(locals));
}

// Stricter than comparing floats: 0 and -0 count as different, and a NaN equals itself if the bits
// agree. It suits results reached by the same arithmetic.
inline bool BitIdentical(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The tolerance applies to each axis separately; 0 demands equal values.
inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrixNear(const engine::Matrix4x4& a, const engine::Matrix4x4& b,
                             float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

}  // namespace appweave::test_support
