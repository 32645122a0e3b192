/*
 * Gives rectangles a position, scale and rotation, then checks the conversion in both directions:
 * from local corners out to world space, and from a screen point back into the rectangle's own
 * plane. The expected numbers can be worked by hand from the transform values set in each test.
 * The player loop is reset around each test, since the objects are created through static calls.
 */
#include "platform/engine/gui/RectTransform.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/gui/RectTransformUtility.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

class RectTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }
};

::testing::AssertionResult Near(Vector3 a, Vector3 b) {
  // Compares by distance with a small tolerance, because rotating through a quaternion leaves
  // rounding errors.
  if ((a - b).magnitude() < 1e-3f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.ToString("F4") << " vs " << b.ToString("F4");
}

TEST_F(RectTransformTest, WorldCornersFollowTheHierarchy) {
  auto canvas = GameObject::Create("canvas");
  canvas->transform()->SetPosition({100, 50, 0});
  canvas->transform()->SetLocalScale({2, 2, 1});
  auto panel = GameObject::Create("panel");
  panel->transform()->SetParent(canvas->transform(), false);
  auto rect = panel->AddComponent<RectTransform>();
  // Bottom-left, traced: (-10, -5) moved by the anchored (5, 0) is (-5, -5), scaled by 2 is (-10,
  // -10), and from the canvas at (100, 50) is (90, 40). Top-right goes from (10, 5) over (15, 5)
  // and (30, 10) to (130, 60).
  rect->SetRect(Rect(-10, -5, 20, 10));
  rect->SetAnchoredPosition({5, 0});
  EXPECT_EQ(rect->anchoredPosition(), Vector2(5, 0));
  std::array<Vector3, 4> c;
  rect->GetWorldCorners(c);
  EXPECT_TRUE(Near(c[0], {90, 40, 0}));   // bottom-left
  EXPECT_TRUE(Near(c[1], {90, 60, 0}));   // top-left
  EXPECT_TRUE(Near(c[2], {130, 60, 0}));  // top-right
  EXPECT_TRUE(Near(c[3], {130, 40, 0}));  // bottom-right
  canvas->transform()->SetRotation(Quaternion::AngleAxis(90, {0, 0, 1}));
  rect->GetWorldCorners(c);
  EXPECT_TRUE(Near(c[0], {110, 40, 0}));  // (-10, -10) in canvas space turned a quarter
}

TEST_F(RectTransformTest, ScreenPointsMapIntoTheRectangle) {
  auto canvas = GameObject::Create("canvas");
  auto canvasRect = canvas->AddComponent<RectTransform>();
  canvas->transform()->SetPosition({200, 100, 0});
  canvas->transform()->SetLocalScale({0.5f, 0.5f, 1});
  Vector2 local(-1, -1);
  // With a null camera, the screen point is used directly as a world position: (210, 120) less the
  // canvas position is (10, 20), and dividing by the scale of 0.5 gives (20, 40).
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {210, 120},
                                                                       nullptr, local));
  EXPECT_EQ(local, Vector2(20, 40));
  canvasRect->SetRect(Rect(0, 0, 30, 30));
  // The same point is (20, 40) locally, above the 30 high rectangle; (210, 110) becomes (20, 20)
  // and is inside.
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(canvasRect, {210, 120}));
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(canvasRect, {210, 110}));
  // Edge-on to the screen: no answer, the point is left alone.
  canvas->transform()->SetRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
  // A value unlike the earlier result, so that any write to it by the failing call would show.
  local = Vector2(7, 7);
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {0, 0},
                                                                        nullptr, local));
  EXPECT_EQ(local, Vector2(7, 7));
}

}  // namespace
}  // namespace engine
