// The surface of the gradient fill elements: the element's box inside its borders as a path
// with circular-arc corners of one radius (the resolved top-left border radius, at most half the
// smaller side, so a large radius gives a capsule).
#pragma once

#include "platform/engine/math/Rect.h"
#include "platform/engine/ui/Painter2D.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

struct ArcCorneredRect {
  engine::Rect inner;  // the box inside the borders, element coordinates
  float radius = 0.0f;

  // The element's inner box and corner radius from its resolved style.
  static ArcCorneredRect Of(engine::VisualElement& element);
  bool empty() const { return !(inner.width > 0.0f) || !(inner.height > 0.0f); }
  // Begins the path and traces it: from (x + r, y) with tangent arcs through the four corners,
  // closed.
  void Trace(engine::Painter2D& painter) const;
};

}  // namespace appweave
