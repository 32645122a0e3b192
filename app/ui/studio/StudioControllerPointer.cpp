// The studio controller's presses on the page and its record menus.
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/SetupReportText.h"
#include "app/ui/studio/StudioController.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

// How far right of the element's right edge the value menu opens.
constexpr float kMenuOffset = 5.0f;
// The menu unfolds down and to the right of its position.
constexpr int kMenuAnchor = 0;

}  // namespace

// A press inside one of the selectionKeepers leaves the selection alone. A press without a target
// counts as outside them all and deselects.
void StudioController::OnPageContentPointerDown(const engine::VisualElement* target) {
  if (target != nullptr) {
    for (const engine::VisualElement* keeper : selectionKeepers) {
      if (keeper != nullptr && keeper->Contains(*target)) return;
    }
  }
  DeselectObject();
}

engine::VisualElement* StudioController::OpenValueMenu(std::span<const std::int32_t> candidates, std::int32_t current,
                                                       engine::VisualElement& element, ContextMenuPanel& menus,
                                                       std::function<void(std::int32_t)> apply) const {
  engine::DropdownMenu menu;
  for (const SetupReportText::ValueMenuItem& item : SetupReportText::ValueMenuItems(valueNames, candidates, current)) {
    // The action runs after this call has returned, so it holds its own copies of apply and the
    // value. A reference to item would be dangling by then.
    menu.AppendAction(item.text, [apply, value = item.value] { apply(value); },
                      item.ticked ? engine::DropdownMenu::Status::Checked : engine::DropdownMenu::Status::Normal);
  }
  const engine::Vector2 edge = ui::UiPanelBase::GetEdgeMidpoints(element).Right;
  engine::VisualElement& host = ContextMenuPanel::GetMenuHost(menus);
  // The offset is added before the conversion to the host's space: a right edge midpoint of (200,
  // 40) converts the point (205, 40).
  const engine::Vector2 position = host.WorldToLocal(engine::Vector2(edge.x + kMenuOffset, edge.y));
  return menus.OpenMenu(std::move(menu), kMenuAnchor, position);
}

// Steps 0 and 3 read their record list, the others the toggles of their panel. If the list of step
// 0 or 3 is missing, the panel's toggles are read instead. Of two entries with the same name, the
// later one stands.
StudioController::StepValues StudioController::CollectStepValues(std::int32_t step,
                                                                 engine::VisualElement* stepPanel) const {
  StepValues values;
  RecordCatalog* list = step == 0 ? firstList : step == 3 ? secondList : nullptr;
  if (list != nullptr) {
    for (std::int32_t i = 0; i < list->RecordCount(); ++i) values[list->RecordName(i)] = list->ObjectOfRecord(i);
  } else if (stepPanel != nullptr) {
    for (engine::Toggle* toggle : stepPanel->Query<engine::Toggle>()) {
      // A toggle without a name has no key to be reported under.
      if (!toggle->name().empty()) values[toggle->name()] = toggle->value();
    }
  }
  return values;
}

// One index ties a panel to its step, its rule and its report name, so the three lists must keep
// the same order. The rules may be fewer: a step without one keeps all its values.
void StudioController::FillStepValues(std::map<std::string, StepValues>& payload) const {
  for (std::size_t i = 0; i < stepViews.panels.size(); ++i) {
    StepValues values = CollectStepValues(static_cast<std::int32_t>(i), stepViews.panels[i]);
    if (i < stepValueRules.size() && stepValueRules[i]) {
      // The rule names what to keep, so the entries it refuses are erased.
      std::erase_if(values, [&rule = stepValueRules[i]](const auto& entry) { return !rule(entry.first); });
    }
    // A step with nothing left, or without a report name, adds no key to the payload. For a name
    // already present, the new values replace the old ones.
    if (values.empty() || i >= stepReportNames.size()) continue;
    payload[stepReportNames[i]] = std::move(values);
  }
}

}  // namespace appweave
