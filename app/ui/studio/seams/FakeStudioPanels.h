// Recording stand-ins of the studio's detail panels, object list and diagrams.
#pragma once

#include "app/ui/studio/seams/StudioPanels.h"

namespace appweave {

// Both methods raise the same counter, so calls tells how many pushes arrived, repeats included,
// but not of which kind.
class FakeRecordDetailPanel : public RecordDetailPanel {
 public:
  void SelectItem(std::int32_t index) override { selected = index, ++calls; }
  void HoverItem(std::int32_t index) override { hovered = index, ++calls; }
  std::int32_t selected = -1;
  std::int32_t hovered = -1;
  int calls = 0;
};

// The test sets shown and pointerRow to steer the answers; the remaining fields record what was
// pushed. SelectRow and SetChainMarks share the counter with HoverRow, and queries leave it alone.
class FakeStudioObjectList : public StudioObjectList {
 public:
  bool IsShown() const override { return shown; }
  std::int32_t PointerRow() const override { return pointerRow; }
  void HoverRow(std::int32_t row) override { hovered = row, ++calls; }
  void SelectRow(std::int32_t row, bool reveal) override { selected = row, revealed = reveal, ++calls; }
  void SetChainMarks(const std::vector<std::int32_t>& rows) override { marks = rows, ++calls; }
  bool shown = true;
  std::int32_t pointerRow = -1;
  std::int32_t hovered = -1;
  std::int32_t selected = -1;
  bool revealed = false;
  std::vector<std::int32_t> marks;
  int calls = 0;
};

// Keeps only the last id; setting the same id again still counts as a call.
class FakeDiagram : public DiagramHoverTarget {
 public:
  void SetHovered(std::int32_t id) override { hovered = id, ++calls; }
  std::int32_t hovered = -1;
  int calls = 0;
};

}  // namespace appweave
