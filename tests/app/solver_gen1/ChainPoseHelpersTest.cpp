#include "app/solver_gen1/ChainPoseHelpers.h"

#include <gtest/gtest.h>

#include "platform/engine/base/LogCapture.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Vector2;
using engine::Vector3;
using test_support::Near;

constexpr float kTolerance = 1e-6f;  // unit-vector components

struct BendCase {
  const char* name;
  Vector3 root, inner1, inner2, end;
  Vector3 normal;
};

TEST(ChainPoseHelpersTest, BendNormalOfStraightBentAndVerticalChains) {
  const BendCase cases[] = {
      {"straight along +x", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 1}},
      {"straight vertical", {0, 0, 0}, {0, 0.5f, 0}, {0, 1.5f, 0}, {0, 2, 0}, {0, 0, -1}},
      {"bent in the x-y plane", {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {0, 0, 1}},
      // Bent in the x-z plane: the plane's normal is the y axis (either sign).
      {"bent in the x-z plane", {0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {0, -1, 0}},
  };
  for (const BendCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector3 n = ChainPoseHelpers::ComputeBendNormal(c.root, c.inner1, c.inner2, c.end);
    EXPECT_NEAR(n.magnitude(), 1.0f, kTolerance);
    // The normal is perpendicular to the chain axis and to both inner joints' offsets.
    EXPECT_NEAR(Vector3::Dot(n, c.end - c.root), 0.0f, kTolerance);
    EXPECT_NEAR(Vector3::Dot(n, c.inner1 - c.root), 0.0f, kTolerance);
    EXPECT_TRUE(Near(n, c.normal, kTolerance) || Near(n, -c.normal, kTolerance));
  }
  // The exact signs the rule gives for the straight and the x-y cases.
  EXPECT_TRUE(Near(ChainPoseHelpers::ComputeBendNormal({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}), {0, 0, 1}));
  EXPECT_TRUE(Near(ChainPoseHelpers::ComputeBendNormal({0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 2, 0}), {0, 0, -1}));
  EXPECT_TRUE(Near(ChainPoseHelpers::ComputeBendNormal({0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}), {0, 0, 1}));
}

TEST(ChainPoseHelpersTest, LeastSquaresPlaneFitsTwoInnerJointsOffTheirCommonPlane) {
  // Inner joints 1 unit up and 0.1 unit sideways: the best plane is nearly x-y, normal near z.
  const Vector3 n = ChainPoseHelpers::ComputeBendNormal({0, 0, 0}, {1, 1, 0.1f}, {2, 1, -0.1f}, {3, 0, 0});
  EXPECT_GT(std::fabs(n.z), 0.99f);
  EXPECT_NEAR(n.x, 0.0f, kTolerance);
}

TEST(ChainPoseHelpersTest, CoincidentRootAndEndWarnOnEveryCall) {
  engine::LogCapture log;
  for (int call = 0; call < 2; ++call) {
    EXPECT_TRUE(Near(ChainPoseHelpers::ComputeBendNormal({1, 2, 3}, {2, 2, 3}, {2, 3, 3}, {1, 2, 3}), Vector3::up));
  }
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
  // The plane then is the horizontal plane through the root.
  const engine::Plane plane = ChainPoseHelpers::ComputeBendPlane({1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3});
  EXPECT_TRUE(Near(plane.normal, Vector3::up));
  EXPECT_NEAR(plane.distance, -2.0f, kTolerance);
}

TEST(ChainPoseHelpersTest, BendPlanePassesThroughTheRoot) {
  const Vector3 root{0.5f, 1.0f, -2.0f};
  const engine::Plane plane = ChainPoseHelpers::ComputeBendPlane(root, root + Vector3(1, 1, 0),
                                                                 root + Vector3(2, 1, 0), root + Vector3(3, 0, 0));
  EXPECT_NEAR(plane.GetDistanceToPoint(root), 0.0f, kTolerance);
  EXPECT_NEAR(plane.GetDistanceToPoint(root + Vector3(2, 1, 0)), 0.0f, kTolerance);
  EXPECT_TRUE(Near(plane.normal, {0, 0, 1}));
}

TEST(ChainPoseHelpersTest, SmallestEigenvectorOfSymmetricMatrices) {
  struct Case {
    float sxx, sxy, syy;
    Vector2 expected;
  };
  const float r = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {2, 0, 1, {0, 1}},
      {1, 0, 2, {1, 0}},
      {1, 0, 1, {1, 0}},
      // [[1, 1], [1, 1]]: eigenvalue 0 along (-1, 1).
      {1, 1, 1, {-r, r}},
      // [[1, 2], [2, 4]]: eigenvalue 0 along (2, -1), through the first branch.
      {1, 2, 4, {2.0f / std::sqrt(5.0f), -1.0f / std::sqrt(5.0f)}},
  };
  for (const Case& c : cases) {
    const Vector2 v = ChainPoseHelpers::SmallestEigenvector(c.sxx, c.sxy, c.syy);
    SCOPED_TRACE(testing::Message() << c.sxx << " " << c.sxy << " " << c.syy);
    EXPECT_NEAR(v.x, c.expected.x, kTolerance);
    EXPECT_NEAR(v.y, c.expected.y, kTolerance);
  }
}

}  // namespace
}  // namespace appweave
