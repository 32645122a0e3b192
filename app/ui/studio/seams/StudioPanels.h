// The smaller panels the studio controller pushes hover, selection and picks to: the record lists'
// detail panels, the object list (the hierarchy's row list) and the joint set-up diagrams.
// Recording stand-ins in FakeStudioPanels.h. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace appweave {

class RecordDetailPanel {
 public:
  virtual ~RecordDetailPanel() = default;
  virtual void SelectItem(std::int32_t index) = 0;
  virtual void HoverItem(std::int32_t index) = 0;
};

class StudioObjectList {
 public:
  virtual ~StudioObjectList() = default;
  virtual bool IsShown() const = 0;
  // The row under the pointer, -1 none.
  virtual std::int32_t PointerRow() const = 0;
  virtual void HoverRow(std::int32_t row) = 0;
  // Selects row (-1 none); reveal expands its parents and scrolls to it.
  virtual void SelectRow(std::int32_t row, bool reveal) = 0;
  // The chain marks of a picked record.
  virtual void SetChainMarks(const std::vector<std::int32_t>& rows) = 0;
};

class DiagramHoverTarget {
 public:
  virtual ~DiagramHoverTarget() = default;
  virtual void SetHovered(std::int32_t id) = 0;
};

}  // namespace appweave
