// The arithmetic of a row list's drawing, without the engine's elements: the expander's triangle
// and the tree's guide-line segments from the rows' anchors.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "app/ui/framework/RowRecord.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

struct GuideSegment {
  engine::Vector2 from;
  engine::Vector2 to;
};

class RowListGeometry {
 public:
  RowListGeometry() = delete;

  // The expander's filled triangle in its content rectangle (element coordinates, y down):
  // pointing down when expanded, right when collapsed; its size is 0.6 of the smaller side.
  static std::array<engine::Vector2, 3> ExpanderTriangle(const engine::Rect& content, bool expanded);

  // Replaces segments with the guide lines of rows: first the vertical line of every shown, open
  // parent with a shown child (from below its expander down to its lowest shown child), then the
  // horizontal line from every shown child's parent column to the child (stopping gap short of
  // a child that has children itself; lines of 0.001 or less are dropped).
  static void BuildSegments(std::span<const RowRecord> rows, float gap, std::vector<GuideSegment>& segments);
};

}  // namespace appweave
