/*
 * Keeps no state: each result depends only on the arguments. Guide lines take two passes over the
 * same rows, verticals per parent, then horizontals per child. Anchors must therefore be current
 * and in one coordinate space beforehand.
 */
#include "app/ui/framework/RowListGeometry.h"

#include <algorithm>
#include <cmath>

namespace appweave {

std::array<engine::Vector2, 3> RowListGeometry::ExpanderTriangle(const engine::Rect& content, bool expanded) {
  const float cx = content.x + 0.5f * content.width;
  const float cy = content.y + 0.5f * content.height;
  // A 20 by 20 content gives s = 12; collapsed, the corners are (7.6, 2.8), (17.2, 10) and (7.6,
  // 17.2).
  const float s = 0.6f * std::min(content.width, content.height);
  if (expanded) {
    return {engine::Vector2(cx - 0.6f * s, cy - 0.2f * s), engine::Vector2(cx + 0.6f * s, cy - 0.2f * s),
            engine::Vector2(cx, cy + 0.6f * s)};
  }
  return {engine::Vector2(cx - 0.2f * s, cy - 0.6f * s), engine::Vector2(cx + 0.6f * s, cy),
          engine::Vector2(cx - 0.2f * s, cy + 0.6f * s)};
}

void RowListGeometry::BuildSegments(std::span<const RowRecord> rows, float gap, std::vector<GuideSegment>& segments) {
  segments.clear();
  const int count = static_cast<int>(rows.size());
  for (const RowRecord& row : rows) {
    if (!row.shown || !row.expanded || row.children.empty()) continue;
    bool anyShown = false;
    float maxY = row.anchor.y;
    for (const int c : row.children) {
      const RowRecord& child = rows[static_cast<std::size_t>(c)];
      // A hidden row's anchor is (0, 0), not a real position, so it must not count towards the
      // line's end.
      if (!child.shown) continue;
      anyShown = true;
      maxY = std::max(maxY, child.anchor.y);
    }
    if (!anyShown) continue;
    segments.push_back({engine::Vector2(row.anchor.x, row.anchor.y + gap), engine::Vector2(row.anchor.x, maxY)});
  }
  for (const RowRecord& child : rows) {
    if (!child.shown || child.parent < 0 || child.parent >= count) continue;
    const RowRecord& parent = rows[static_cast<std::size_t>(child.parent)];
    if (!parent.shown) continue;
    const float y = child.anchor.y;
    const float a = std::min(parent.anchor.x, child.anchor.x);
    float b = std::max(parent.anchor.x, child.anchor.x);
    // With parent x 10, child x 30 and gap 8, the line ends at 22 for a child with an expander, at
    // 30 for a leaf.
    if (!child.children.empty()) b -= gap;
    if (std::abs(b - a) > 0.001f) segments.push_back({engine::Vector2(a, y), engine::Vector2(b, y)});
  }
}

}  // namespace appweave
