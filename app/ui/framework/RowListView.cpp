/*
 * Keeps guide-line segments between SetRows, which computes them, and the paint callback, which
 * strokes them.
 */
#include "app/ui/framework/RowListView.h"

#include <algorithm>

#include "platform/engine/ui/MeshGenerationContext.h"

namespace appweave {

// The style is held by reference, so it must outlive the view; width and colour are read at each
// paint, the gap at each SetRows.
RowListView::RowListView(const RowListStyle& style) : style_(style) {
  pickingMode = engine::PickingMode::Ignore;
  generateVisualContent = [this](engine::MeshGenerationContext& context) {
    engine::Painter2D& painter = context.painter2D();
    painter.lineWidth = std::max(1.0f, style_.lineWidth);
    painter.strokeColor = style_.lineColor;
    for (const GuideSegment& s : segments_) {
      painter.BeginPath();
      painter.MoveTo(s.from);
      painter.LineTo(s.to);
      painter.Stroke();
    }
  };
}

void RowListView::SetRows(std::span<const RowRecord> rows) {
  RowListGeometry::BuildSegments(rows, style_.gap, segments_);
}

}  // namespace appweave
