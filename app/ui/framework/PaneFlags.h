// Which edges of a page frame are open: the left pane (with the tab strip), the top bar, the
// right pane and the bottom pane, and a fifth flag the frame keeps for its callers but ignores.
#pragma once

namespace appweave {

struct PaneFlags {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  bool fifth = false;
  friend bool operator==(const PaneFlags&, const PaneFlags&) = default;
};

}  // namespace appweave
