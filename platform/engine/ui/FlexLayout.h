#pragma once
// A small flexbox: lays out an element tree with the engine's defaults (column direction,
// align-items stretch, shrink 1): grow, shrink, basis, justify, align, wrap, min/max, px and %,
// margins, padding, borders, absolute insets and display none. Subtrees whose given size is
// unchanged and that hold nothing dirty are skipped. Elements whose rectangle changed are
// appended to changed (with their old rectangles).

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
