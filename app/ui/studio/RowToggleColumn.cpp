/*
 * Keeps one switch per list row and shows on its button whether the row is on by itself or through
 * an ancestor. A click goes through Toggle, which flips the row's own switch, derives all
 * effective states again, refreshes the buttons and then tells the listeners. The own switches are
 * the source; the effective states are derived from them and change only in Recompute. Buttons are
 * held weakly, since the row list owns them.
 */
#include "app/ui/studio/RowToggleColumn.h"

#include <string>

#include "app/ui/framework/RowListController.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "platform/engine/ui/Button.h"

namespace appweave {

// The sizes are read from the member, not from the moved-out parameter, so parents_ must stay
// declared first.
RowToggleColumn::RowToggleColumn(std::vector<std::int32_t> parents)
    : parents_(std::move(parents)), own_(parents_.size(), false), effective_(parents_.size(), false),
      cells_(parents_.size()) {}

RowToggleColumn::RowToggleColumn(RowListController& rows, std::vector<std::int32_t> parents, float width)
    : RowToggleColumn(std::move(parents)) {
  // The row list may outlive the column: its factory then makes no cells.
  rows.SetSideColumn(
      0,
      [this, alive = std::weak_ptr<const char>(alive_)](int row) -> std::shared_ptr<engine::VisualElement> {
        return alive.lock() ? MakeCell(row) : nullptr;
      },
      width);
}

std::shared_ptr<engine::VisualElement> RowToggleColumn::MakeCell(std::int32_t row) {
  auto button = std::make_shared<engine::Button>();
  button->SetName(StudioPanelTexts::kToggleNamePrefix + std::to_string(row));
  button->AddToClassList(StudioPanelTexts::kToggleClass);
  button->AddToClassList(StudioPanelTexts::kToggleCellClass);
  button->AddToClassList(StudioPanelTexts::kToggleIconClass);
  // The cell is recorded before the refresh because RefreshCell finds it through this table. A
  // second cell made for the same row takes the first one's place.
  if (row >= 0 && static_cast<std::size_t>(row) < cells_.size()) cells_[static_cast<std::size_t>(row)] = button;
  RefreshCell(row);
  // The row list may keep the button longer than the column lives: the action checks the token.
  button->clickable().AddClicked([this, row, alive = std::weak_ptr<const char>(alive_)] {
    if (alive.lock()) Toggle(row);
  });
  return button;
}

void RowToggleColumn::RefreshCell(std::int32_t row) {
  if (row < 0 || static_cast<std::size_t>(row) >= cells_.size()) return;
  if (auto cell = cells_[static_cast<std::size_t>(row)].lock()) {
    const bool on = IsOn(row);
    cell->EnableInClassList(StudioPanelTexts::kToggleOnClass, on);
    cell->SetText(on ? StudioPanelTexts::kToggleHiddenText : StudioPanelTexts::kToggleShownText);
    // A lit row tells whether its own switch is on or the state comes from above, where its own
    // button cannot turn it off.
    cell->tooltip = !on                              ? StudioPanelTexts::kToggleShownTooltip
                    : own_[static_cast<std::size_t>(row)] ? StudioPanelTexts::kToggleHiddenTooltip
                                                          : StudioPanelTexts::kToggleInheritedTooltip;
  }
}

// One forward pass is enough because a parent's result is ready before its children read it. With
// parents {-1, 0, 1} and only row 0 switched on, row 1 copies row 0 and row 2 copies row 1, so all
// three are on.
void RowToggleColumn::Recompute() {
  for (std::size_t i = 0; i < parents_.size(); ++i) {
    const std::int32_t p = parents_[i];
    if (own_[i]) {
      effective_[i] = true;
    } else if (p >= 0 && static_cast<std::size_t>(p) < i) {
      effective_[i] = effective_[static_cast<std::size_t>(p)];
    } else {
      effective_[i] = false;
    }
  }
}

bool RowToggleColumn::IsOn(std::int32_t row) const {
  return row >= 0 && static_cast<std::size_t>(row) < effective_.size() && effective_[static_cast<std::size_t>(row)];
}

void RowToggleColumn::Toggle(std::int32_t row) {
  if (row < 0 || static_cast<std::size_t>(row) >= own_.size()) return;
  own_[static_cast<std::size_t>(row)] = !own_[static_cast<std::size_t>(row)];
  Recompute();
  // Refreshes all rows, since the flip may have changed any descendant. Listeners are called last
  // and see the finished states.
  for (std::int32_t r = 0; r < static_cast<std::int32_t>(cells_.size()); ++r) RefreshCell(r);
  changed.Raise();
}

}  // namespace appweave
