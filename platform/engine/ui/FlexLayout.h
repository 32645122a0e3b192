#pragma once
// Lays out an element tree as CSS flexbox does, with the engine's defaults (column direction,
// align-items stretch, shrink 1, minimum sizes 0, border-box sizes, align-content flex-start):
// the flex layout algorithm's base and hypothetical sizes, lines, flexible lengths, cross sizes
// and alignment; content sizes from the items (intrinsic widths, heights laid out at a width);
// percentages of definite sizes; absolute elements by insets or their static position; display
// none. Subtrees whose given size is unchanged and that hold nothing dirty are skipped, and
// measurements are kept per element until something below it changes. Elements whose rectangle
// changed are appended to changed (with their old rectangles).

#include <vector>

#include "platform/engine/math/Rect.h"

namespace engine {

class VisualElement;

class FlexLayout {
 public:
  FlexLayout() = delete;
  static void Layout(VisualElement& root, float width, float height, std::vector<VisualElement*>& changed,
                     std::vector<Rect>& oldRects);
};

}  // namespace engine
