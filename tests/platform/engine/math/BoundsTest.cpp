/*
 * Checks an axis-aligned box built from a centre and a full size. The first test grows one box
 * step by step, so its expected values depend on the order of the growth calls. The second keeps
 * its box constant and queries it with points, other boxes and rays, counting contact with a face
 * as a hit.
 */
#include "platform/engine/math/Bounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(BoundsTest, ShapeAndGrowth) {
  Bounds b{{1, 2, 3}, {2, 4, 6}};
  EXPECT_EQ(b.extents, (Vector3{1, 2, 3}));
  EXPECT_EQ(b.min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(b.max(), (Vector3{2, 4, 6}));
  b.Encapsulate(Vector3{-1, 5, 3});
  EXPECT_EQ(b.min(), (Vector3{-1, 0, 0}));
  EXPECT_EQ(b.max(), (Vector3{2, 5, 6}));
  b.Encapsulate(Bounds{{10, 0, 0}, {2, 2, 2}});
  EXPECT_EQ(b.max().x, 11.0f);
  // Expand adds to the full size, so 2 moves each face out by 1 and min.x goes from -1 to -2.
  b.Expand(2);
  EXPECT_EQ(b.min().x, -2.0f);
  EXPECT_EQ((Bounds{Vector3::zero, Vector3::one}).ToString(), "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)");
}

TEST(BoundsTest, ContainmentDistanceAndRays) {
  const Bounds b{Vector3::zero, {2, 2, 2}};
  EXPECT_TRUE(b.Contains({1, 1, 1}));  // closed box
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
  EXPECT_TRUE(b.Intersects(Bounds{{2, 0, 0}, {2, 2, 2}}));  // touching faces
  EXPECT_FALSE(b.Intersects(Bounds{{2.1f, 0, 0}, {2, 2, 2}}));
  EXPECT_EQ(b.ClosestPoint({5, 0.5f, -3}), (Vector3{1, 0.5f, -1}));
  EXPECT_FLOAT_EQ(b.SqrDistance({4, 0, -3}), 9.0f + 4.0f);
  EXPECT_EQ(b.SqrDistance({0.5f, 0.5f, 0.5f}), 0.0f);

  struct Case {
    Ray ray;
    bool hit;
    float distance;
  };
  // The diagonal ray's (1, 1, 0) is normalised, so it covers 2 * sqrt(2) = 2.828 units from (-3,
  // -3) to the corner (-1, -1).
  const std::vector<Case> cases = {
      {Ray{{-5, 0, 0}, Vector3::right}, true, 4.0f},
      {Ray{{0, 0, 0}, Vector3::up}, true, 0.0f},          // origin inside
      {Ray{{-5, 0, 0}, Vector3::left}, false, 0.0f},       // box behind the origin
      {Ray{{-5, 3, 0}, Vector3::right}, false, 0.0f},      // parallel, outside the slab
      {Ray{{-3, -3, 0}, {1, 1, 0}}, true, 2.8284271f},
  };
  for (const Case& c : cases) {
    float distance = -1.0f;
    EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hit) << c.ray.ToString();
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-5f) << c.ray.ToString();
    }
  }
}

}  // namespace
}  // namespace engine
