/*
 * Strokes segments given in unit coordinates over the element's picture. The constructor fixes the
 * layout and registers Draw as the content callback; Draw reads the public fields each time it
 * runs, so a change to them shows only after a repaint.
 */
#include "app/ui/studio/DiagramLines.h"

#include <algorithm>

#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Painter2D.h"

namespace appweave {

DiagramLines::DiagramLines() {
  pickingMode = engine::PickingMode::Ignore;
  style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  // Over the whole picture: the markers inside are placed in percent of it.
  for (auto edge : {engine::StyleProperty::Left, engine::StyleProperty::Top, engine::StyleProperty::Right,
                    engine::StyleProperty::Bottom}) {
    style().SetLength(edge, engine::Length::Pixels(0));
  }
  generateVisualContent = [this](engine::MeshGenerationContext& context) { Draw(context); };
}

void DiagramLines::Draw(engine::MeshGenerationContext& context) {
  const engine::Rect rect = contentRect();
  // The negated comparisons also turn away a NaN size, which a test for <= 0 would let through.
  if (segments.empty() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  engine::Painter2D& painter = context.painter2D();
  painter.lineWidth = std::max(1.0f, lineWidth);
  painter.strokeColor = lineColor;
  const engine::Vector2 size(rect.width, rect.height);
  for (const DiagramSegment& s : segments) {
    painter.BeginPath();
    // In a 200 x 100 rect the point (0.5, 0.25) lands at (100, 25).
    painter.MoveTo(engine::Vector2(s.from.x * size.x, s.from.y * size.y));
    painter.LineTo(engine::Vector2(s.to.x * size.x, s.to.y * size.y));
    painter.Stroke();
  }
}

}  // namespace appweave
