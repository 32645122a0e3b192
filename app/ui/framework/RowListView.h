// The overlay that draws a row list's guide lines over its rows: it fills the scroll content,
// ignores the pointer and strokes the segments computed from the rows' anchors in the geometry
// pass (kept between passes, so a repaint only draws).
#pragma once

#include <span>
#include <vector>

#include "app/ui/framework/RowListGeometry.h"
#include "app/ui/framework/RowListStyle.h"
#include "app/ui/framework/RowRecord.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class RowListView : public engine::VisualElement {
 public:
  explicit RowListView(const RowListStyle& style);
  std::string_view typeName() const override { return "RowListView"; }

  // Stores the rows and rebuilds the segments (no repaint).
  void SetRows(std::span<const RowRecord> rows);
  const std::vector<GuideSegment>& segments() const { return segments_; }

 private:
  const RowListStyle& style_;
  std::vector<GuideSegment> segments_;
};

}  // namespace appweave
