// One row of a row list: its place in the tree (parent, children, depth), whether it is open and
// shown, its element and the anchor the guide lines start from.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math/Vector2.h"

namespace appweave {

class RowItemElement;

struct RowRecord {
  int index = 0;
  // The caller's parent index; below 0 or not below the row count makes the row a root.
  int parent = -1;
  std::vector<int> children;  // ascending child indices
  int depth = 0;
  bool expanded = true;
  bool shown = false;
  std::shared_ptr<RowItemElement> element;
  // Centre of the row's expander in the scroll content's coordinates; (0, 0) when not shown.
  engine::Vector2 anchor;
};

}  // namespace appweave
