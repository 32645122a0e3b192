#include "app/ui/framework/RowListGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace appweave {
namespace {

constexpr float kTol = 1e-4f;

void ExpectPoint(engine::Vector2 actual, float x, float y) {
  EXPECT_NEAR(actual.x, x, kTol);
  EXPECT_NEAR(actual.y, y, kTol);
}

TEST(RowListGeometryTest, ExpanderTrianglePointsDownWhenOpenAndRightWhenClosed) {
  // Content box 16 x 16 at (10, 20): centre (18, 28), s = 0.6 * 16 = 9.6.
  const engine::Rect box(10, 20, 16, 16);
  const auto down = RowListGeometry::ExpanderTriangle(box, true);
  ExpectPoint(down[0], 12.24f, 26.08f);
  ExpectPoint(down[1], 23.76f, 26.08f);
  ExpectPoint(down[2], 18.0f, 33.76f);
  const auto right = RowListGeometry::ExpanderTriangle(box, false);
  ExpectPoint(right[0], 16.08f, 22.24f);
  ExpectPoint(right[1], 23.76f, 28.0f);
  ExpectPoint(right[2], 16.08f, 33.76f);
}

// Row 0 (root) with children 1 and 2; row 1 has child 3. Anchors one indent (24) per depth.
std::vector<RowRecord> SmallTree() {
  std::vector<RowRecord> rows(4);
  const int parents[] = {-1, 0, 0, 1};
  const float anchors[][2] = {{8, 10}, {32, 30}, {32, 70}, {56, 50}};
  for (int i = 0; i < 4; ++i) {
    rows[i].index = i;
    rows[i].parent = parents[i];
    rows[i].shown = true;
    rows[i].anchor = engine::Vector2(anchors[i][0], anchors[i][1]);
  }
  rows[0].children = {1, 2};
  rows[1].children = {3};
  return rows;
}

TEST(RowListGeometryTest, VerticalLinesFirstThenHorizontalLinesStoppingShortOfParents) {
  constexpr float kGap = 12;
  std::vector<GuideSegment> segments;
  RowListGeometry::BuildSegments(SmallTree(), kGap, segments);
  ASSERT_EQ(segments.size(), 5u);
  // Row 0 down to its lowest shown child, row 1 down to row 3; row 2 has no children: no line.
  ExpectPoint(segments[0].from, 8, 22);
  ExpectPoint(segments[0].to, 8, 70);
  ExpectPoint(segments[1].from, 32, 42);
  ExpectPoint(segments[1].to, 32, 50);
  // Row 1 has children: its line stops the gap short of its own expander; the others reach it.
  ExpectPoint(segments[2].from, 8, 30);
  ExpectPoint(segments[2].to, 20, 30);
  ExpectPoint(segments[3].from, 8, 70);
  ExpectPoint(segments[3].to, 32, 70);
  ExpectPoint(segments[4].from, 32, 50);
  ExpectPoint(segments[4].to, 56, 50);
}

TEST(RowListGeometryTest, HiddenChildrenFilterOpenedParentsAndZeroLengthLines) {
  std::vector<GuideSegment> segments;
  {
    // All children of row 0 hidden: neither its vertical line nor any horizontal one.
    auto rows = SmallTree();
    for (int i = 1; i < 4; ++i) rows[i].shown = false;
    RowListGeometry::BuildSegments(rows, 12, segments);
    EXPECT_TRUE(segments.empty());
  }
  {
    // Row 1 shown open only by a filter (stored flag false): no vertical line of its own, but
    // the horizontal line to its shown child stays.
    auto rows = SmallTree();
    rows[1].expanded = false;
    RowListGeometry::BuildSegments(rows, 12, segments);
    ASSERT_EQ(segments.size(), 4u);
    ExpectPoint(segments[0].to, 8, 70);
    ExpectPoint(segments[3].from, 32, 50);
    ExpectPoint(segments[3].to, 56, 50);
  }
  {
    // A child right below its parent's anchor gives a horizontal line of length 0: dropped.
    auto rows = SmallTree();
    rows[2].anchor.x = 8.0005f;
    RowListGeometry::BuildSegments(rows, 12, segments);
    EXPECT_EQ(segments.size(), 4u);
  }
}

}  // namespace
}  // namespace appweave
