/*
 * Checks Rect's edge rules through small literal rectangles. The near edges count as inside and
 * the far ones do not, and a negative size matches nothing unless the caller passes the extra
 * flag.
 */
#include "platform/engine/math/Rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(RectTest, ContainsIsHalfOpen) {
  const Rect r{1, 2, 3, 4};  // [1, 4) x [2, 6)
  struct Case {
    Vector2 point;
    bool inside;
  };
  const std::vector<Case> cases = {{{1, 2}, true},   {{3.9f, 5.9f}, true}, {{4, 3}, false},
                                   {{2, 6}, false},  {{0.99f, 3}, false}, {{2, 1.99f}, false}};
  for (const Case& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();

  // Runs from (4, 6) down to (1, 2). Read plainly, [4, 1) and [6, 2) are empty ranges, so the flag
  // is needed to match.
  const Rect inverted{4, 6, -3, -4};
  EXPECT_FALSE(inverted.Contains(Vector2{2, 3}));
  EXPECT_TRUE(inverted.Contains(Vector3{2, 3, 0}, true));
  EXPECT_TRUE(inverted.Contains(Vector3{4, 6, 0}, true));   // the original edge stays inside
  EXPECT_FALSE(inverted.Contains(Vector3{1, 2, 0}, true));
}

TEST(RectTest, EdgesOverlapAndNormalisedPoints) {
  Rect r = Rect::MinMaxRect(1, 2, 4, 6);
  EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(r.center(), (Vector2{2.5f, 4}));
  r.SetXMin(0);  // keeps the right edge
  EXPECT_EQ(r, (Rect{0, 2, 4, 4}));
  // The bottom edge stays at 2, so the height becomes 10 - 2 = 8.
  r.SetYMax(10);
  EXPECT_EQ(r.height, 8.0f);

  const Rect a{0, 0, 2, 2};
  EXPECT_TRUE(a.Overlaps({1, 1, 2, 2}));
  EXPECT_FALSE(a.Overlaps({2, 0, 2, 2}));  // touching edges do not overlap
  EXPECT_FALSE(a.Overlaps({3, 3, -2, -2}));
  EXPECT_TRUE(a.Overlaps({3, 3, -2, -2}, true));

  // Both directions clamp: 2.0 counts as 1 and gives y = 2, while -1 gives 0.
  EXPECT_EQ(Rect::NormalizedToPoint(a, {0.25f, 2.0f}), (Vector2{0.5f, 2}));
  EXPECT_EQ(Rect::PointToNormalized(a, {1.5f, -1}), (Vector2{0.75f, 0}));
  EXPECT_EQ(a.ToString(), "(x:0.00, y:0.00, width:2.00, height:2.00)");
}

}  // namespace
}  // namespace engine
