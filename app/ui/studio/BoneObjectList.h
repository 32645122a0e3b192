// `BoneObjectList`: the studio state object's object list over the joint view's bone list (one row
// per bone, row = bone index). Hovering a bone anywhere marks its row, selecting one selects the
// row and reveals it (its parents open, scrolled into view), and a picked row's bones are marked.
// The row under the pointer counts only while the list is shown. The row list must outlive this
// object. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ui/studio/seams/StudioPanels.h"

namespace appweave {

class RowListController;

class BoneObjectList final : public StudioObjectList {
 public:
  explicit BoneObjectList(RowListController& list) : list_(list) {}

  bool IsShown() const override;
  std::int32_t PointerRow() const override;
  void HoverRow(std::int32_t row) override;
  void SelectRow(std::int32_t row, bool reveal) override;
  void SetChainMarks(const std::vector<std::int32_t>& rows) override;

 private:
  RowListController& list_;
};

}  // namespace appweave
