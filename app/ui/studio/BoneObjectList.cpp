/*
 * Passes the studio's row calls on to the row list, adding a visibility check to the pointer query
 * and skipping the reveal for a negative row, which still goes to SetSelected.
 */
#include "app/ui/studio/BoneObjectList.h"

#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/UiPanelBase.h"

namespace appweave {

bool BoneObjectList::IsShown() const {
  engine::ScrollView* host = list_.host();
  return host != nullptr && ui::UiPanelBase::IsShown(*host);
}

std::int32_t BoneObjectList::PointerRow() const { return IsShown() ? list_.PointerRow() : -1; }

void BoneObjectList::HoverRow(std::int32_t row) { list_.SetHovered(row); }

void BoneObjectList::SelectRow(std::int32_t row, bool reveal) {
  list_.SetSelected(row);
  if (reveal && row >= 0) list_.RevealRow(row);
}

void BoneObjectList::SetChainMarks(const std::vector<std::int32_t>& rows) {
  const std::vector<int> marked(rows.begin(), rows.end());
  list_.MarkRowsA(marked);
}

}  // namespace appweave
