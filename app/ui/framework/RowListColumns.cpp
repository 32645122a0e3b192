// The side columns of a row list: element columns left and right of the scroll view whose cells
// stay level with the rows (same top and height, shown with their row) and follow the scroll.

#include <limits>
#include <string>

#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/ControlSheets.h"

namespace appweave {

namespace {

void CheckSide(int side) {
  if (side != 0 && side != 1) throw engine::ArgumentException("RowListController: side " + std::to_string(side) + " is not 0 or 1");
}

}  // namespace

// Creates the column on the first call for a side and reuses it later. SetItems calls the stored
// factory again, so whatever it captures must outlive the column.
void RowListController::SetSideColumn(int side, CellFactory cellFactory, float width) {
  CheckSide(side);
  if (host_ == nullptr) throw engine::NullReferenceException("RowListController::SetSideColumn: not attached to a scroll view");
  std::unique_ptr<SideColumn>& slot = sideColumns_[static_cast<std::size_t>(side)];
  if (slot) {
    slot->cellFactory = std::move(cellFactory);
    slot->container->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(width));
    // The cells are made anew even for an unchanged factory. The inner element stays and keeps its
    // translation, so no SyncSideScroll is needed.
    RebuildSideColumn(*slot);
    SyncSideCells();
    return;
  }
  EnsureColumnsHost();
  auto column = std::make_unique<SideColumn>();
  column->cellFactory = std::move(cellFactory);
  column->container = std::make_shared<engine::VisualElement>();
  column->container->SetName(std::string(UiTexts::kRowSideColumnNames[static_cast<std::size_t>(side)]));
  column->container->AddToClassList(UiTexts::kRowColumnClass);
  column->container->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(width));
  auto inner = std::make_shared<engine::VisualElement>();
  inner->SetName(std::string(UiTexts::kRowColumnInnerName));
  inner->AddToClassList(UiTexts::kRowColumnInnerClass);
  column->inner = inner.get();
  column->container->Add(std::move(inner));
  // Column 0 goes left of the scroll view, column 1 right of everything, whatever the order.
  columnsHost_->Insert(side == 0 ? 0 : columnsHost_->childCount(), column->container);
  slot = std::move(column);
  RebuildSideColumn(*slot);
  // A new inner element has no translation yet. With the list scrolled down by 120, the other
  // column may have left -120 here, and SyncSideScroll would return early; NaN makes it apply.
  lastColumnScroll_ = std::numeric_limits<float>::quiet_NaN();
  SyncSideScroll();
  SyncSideCells();
  // One poll serves both columns, so a second column starts none. Detach pauses it through this
  // weak reference.
  if (columnScrollPoll_.expired()) {
    engine::ScheduledItem& poll = content_->Execute([this] { SyncSideScroll(); });
    poll.Every(0);
    columnScrollPoll_ = poll.shared_from_this();
  }
}

// Null when the side has no column or the row is out of range. Don't keep the pointer across a
// rebuild of the cells.
engine::VisualElement* RowListController::GetSideCell(int side, int row) const {
  CheckSide(side);
  const std::unique_ptr<SideColumn>& slot = sideColumns_[static_cast<std::size_t>(side)];
  if (!slot || row < 0 || row >= static_cast<int>(slot->cells.size())) return nullptr;
  return slot->cells[static_cast<std::size_t>(row)].get();
}

void RowListController::EnsureColumnsHost() {
  if (columnsHost_) return;
  hostParent_ = host_->parent();
  if (hostParent_ == nullptr) throw engine::NullReferenceException("RowListController: the scroll view has no parent to hold side columns");
  // Read while the scroll view is still a direct child of this parent: Detach puts it back at this
  // index, clamped to the child count.
  hostIndex_ = hostParent_->IndexOf(*host_);
  columnsHost_ = std::make_shared<engine::VisualElement>();
  columnsHost_->SetName(std::string(UiTexts::kRowColumnsHostName));
  columnsHost_->AddToClassList(UiTexts::kRowColumnsHostClass);
  // The host now wraps the scroll view: the list's look must reach the columns beside it too.
  engine::ControlSheets::Attach(*columnsHost_, UiTexts::kRowListControl);
  // The wrapper goes in first to take the scroll view's slot: at index 2 it pushes the view to 3,
  // then Add moves the view inside and the siblings keep their order.
  hostParent_->Insert(hostIndex_, columnsHost_);
  columnsHost_->Add(host_->shared_from_this());
}

void RowListController::RebuildSideColumn(SideColumn& column) {
  column.inner->Clear();
  column.cells.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    auto cell = std::make_shared<engine::VisualElement>();
    std::string name(UiTexts::kRowCellNamePrefix);
    name += std::to_string(i);
    cell->SetName(std::move(name));
    cell->AddToClassList(UiTexts::kRowCellClass);
    if (column.cellFactory) {
      // A missing factory or a null result still leaves an empty cell, since cells are looked up
      // by row index.
      if (auto content = column.cellFactory(static_cast<int>(i))) cell->Add(std::move(content));
    }
    column.inner->Add(cell);
    column.cells.push_back(std::move(cell));
  }
}

void RowListController::SyncSideCells() {
  for (auto& slot : sideColumns_) {
    if (!slot) continue;
    for (const RowRecord& r : rows_) {
      if (r.index >= static_cast<int>(slot->cells.size())) continue;
      engine::VisualElement& cell = *slot->cells[static_cast<std::size_t>(r.index)];
      cell.style().SetDisplay(r.shown ? engine::DisplayStyle::Flex : engine::DisplayStyle::None);
      if (!r.shown) continue;
      // This box is relative to the scroll content: a row at 44 with height 22 gives a cell at 44,
      // however far the list is scrolled.
      const engine::Rect box = r.element->layout();
      cell.style().SetLength(engine::StyleProperty::Top, engine::Length::Pixels(box.y));
      cell.style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(box.height));
    }
  }
}

// Shifts each inner element as a whole, against the scroll offset, so the tops set by
// SyncSideCells stay valid while scrolling.
void RowListController::SyncSideScroll() {
  if (host_ == nullptr) return;
  const float v = -host_->scrollOffset().y;
  if (v == lastColumnScroll_) return;  // NaN never equals: the first call applies
  lastColumnScroll_ = v;
  for (auto& slot : sideColumns_) {
    if (slot) slot->inner->style().SetTranslate(engine::Length::Pixels(0), engine::Length::Pixels(v));
  }
}

}  // namespace appweave
