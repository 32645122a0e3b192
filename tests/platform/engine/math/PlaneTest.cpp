/*
 * Checks planes stored as a unit normal and an offset, where a point's signed distance is
 * dot(normal, point) + distance. The offset is therefore negative for a plane that lies on the
 * normal's side of the origin. Ray hits are reported through a return value and a distance that is
 * written even on a miss.
 */
#include "platform/engine/math/Plane.h"

#include <gtest/gtest.h>

#include "platform/engine/math/Ray.h"

namespace engine {
namespace {

TEST(PlaneTest, ConstructionAndDistances) {
  const Plane ground{Vector3{0, 3, 0}, Vector3{5, 2, 5}};  // y = 2, normal normalised
  EXPECT_EQ(ground.normal, Vector3::up);
  // -dot((0, 1, 0), (5, 2, 5)) = -2, so a point at y = 5 is 5 - 2 = 3 away.
  EXPECT_EQ(ground.distance, -2.0f);
  EXPECT_EQ(ground.GetDistanceToPoint({1, 5, 1}), 3.0f);
  EXPECT_TRUE(ground.GetSide({0, 2.5f, 0}));
  EXPECT_FALSE(ground.GetSide({0, 1.5f, 0}));
  EXPECT_TRUE(ground.SameSide({0, 0, 0}, {9, 1, 9}));
  EXPECT_EQ(ground.ClosestPointOnPlane({4, 9, -1}), (Vector3{4, 2, -1}));
  EXPECT_EQ(ground.flipped().GetDistanceToPoint({1, 5, 1}), -3.0f);

  // The normal follows cross(b - a, c - a), so swapping two points would flip it: (0, 0, 1) x (1,
  // 0, 0) is +y.
  const Plane three{Vector3{0, 1, 0}, Vector3{0, 1, 1}, Vector3{1, 1, 0}};
  EXPECT_EQ(three.normal, Vector3::up);
  EXPECT_EQ(three.distance, -1.0f);

  Plane moved = ground;
  moved.Translate({0, 1, 0});
  EXPECT_EQ(moved.GetDistanceToPoint({0, 3, 0}), 0.0f);
  EXPECT_EQ(ground.ToString(), "(normal:(0.00, 1.00, 0.00), distance:-2.00)");
}

TEST(PlaneTest, RaycastReportsHitsInFrontOnly) {
  const Plane ground{Vector3::up, 0.0f};
  float enter = -1.0f;
  EXPECT_TRUE(ground.Raycast(Ray{{0, 5, 0}, {0, -2, 0}}, enter));
  // The ray normalises its direction, so this is 5 units of length, not 2.5 steps of (0, -2, 0).
  EXPECT_FLOAT_EQ(enter, 5.0f);
  EXPECT_FALSE(ground.Raycast(Ray{{0, 5, 0}, Vector3::up}, enter));
  EXPECT_FLOAT_EQ(enter, -5.0f);  // behind the origin
  EXPECT_FALSE(ground.Raycast(Ray{{0, 5, 0}, Vector3::right}, enter));
  EXPECT_EQ(enter, 0.0f);  // parallel
  const Ray ray{{1, 1, 1}, {0, 0, 10}};
  EXPECT_EQ(ray.direction(), Vector3::forward);
  EXPECT_EQ(ray.GetPoint(2), (Vector3{1, 1, 3}));
}

}  // namespace
}  // namespace engine
