// The look of a row list's tree that code decides (shared by the controller and its guide-line
// overlay): the indent per depth and the guide lines' width, gap and colour. The creator fills
// every field; the class sets nothing of its own.
#pragma once

#include "platform/engine/math/Color.h"

namespace appweave {

struct RowListStyle {
  float indent = 0.0f;     // horizontal indent per tree depth, UI units
  float lineWidth = 0.0f;  // guide-line stroke width (drawn with at least 1)
  float gap = 0.0f;        // room kept between a guide line and an expander
  engine::Color lineColor;
};

}  // namespace appweave
