// `RowToggleColumn`: a column of on/off buttons beside the studio's object list, one per row. A
// row's own switch flips with its button; the state shown is on when the row's own switch is on
// or its parent row is on, so switching a row on marks everything below it. Rows list a parent
// before its children; a parent index not smaller than the row's own counts as no parent. Each
// click raises Changed once. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ui/framework/HandlerList.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class RowListController;

class RowToggleColumn {
 public:
  // Hands the row list (attached) the cell factory of its first side column with width.
  RowToggleColumn(RowListController& rows, std::vector<std::int32_t> parents, float width);
  // Without a row list: cells only through MakeCell.
  explicit RowToggleColumn(std::vector<std::int32_t> parents);

  std::shared_ptr<engine::VisualElement> MakeCell(std::int32_t row);
  void RefreshCell(std::int32_t row);
  void Recompute();
  bool IsOn(std::int32_t row) const;
  const std::vector<bool>& EffectiveStates() const { return effective_; }
  // What a click on row's button does.
  void Toggle(std::int32_t row);

  HandlerList<> changed;

 private:
  std::vector<std::int32_t> parents_;
  std::vector<bool> own_;
  std::vector<bool> effective_;
  std::vector<std::weak_ptr<engine::Button>> cells_;
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace appweave
