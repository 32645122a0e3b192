/*
 * Wires one row's controls straight to the global export options, with no copy kept in the row.
 * Bind finds its elements first and then attaches getters and setters that go through Options().
 * The stored format drives both the menu's position and whether the options section shows.
 */
#include "app/ui/pages/ExportOptionRow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::ui {

namespace {

namespace texts = PageTexts;

// Called afresh by the callbacks each time they run, so they follow whatever AppState::Settings
// holds at that moment.
SettingsDataSubsection& Options() { return AppState::Settings->ChainSettings; }

}  // namespace

// With five labels, 4 gives 4, while 5 and -1 both give -1.
int ExportOptionRow::MenuIndex(std::int32_t format) {
  return format >= 0 && static_cast<std::size_t>(format) < texts::kExportFormatLabels.size() ? format : -1;
}

void ExportOptionRow::Bind(engine::VisualElement& root, const engine::Ref<ContextMenuPanel>& menus, UiPanelBase& host,
                           Confirmed onConfirmed) {
  if (!menus) throw engine::NullReferenceException("export option row: no context-menu panel");
  // Every lookup comes before the first binding, so a missing element ends Bind with nothing half
  // bound.
  auto& formatButton = ElementQuery::Require<engine::Button>(root, texts::kExportRowFormatButton);
  auto& confirm = ElementQuery::RequireWithClass<engine::Button>(root, texts::kExportRowConfirmClass);
  const auto section = ElementQuery::RequireShared(root, texts::kExportRowOptions);
  auto& flag = ElementQuery::Require<engine::Toggle>(*section, texts::kExportRowFlag);
  std::array<engine::FloatField*, 3> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = &ElementQuery::Require<engine::FloatField>(*section, texts::kExportRowValues[i]);
  }

  std::vector<std::string> labels(texts::kExportFormatLabels.begin(), texts::kExportFormatLabels.end());
  // The menu's entries are the formats 0 to 4 in order, so an entry's position is its format.
  menus->BindChoiceList(formatButton, std::string(texts::kExportRowFormatText), std::move(labels),
                        [] { return MenuIndex(Options().Format); },
                        [](int index) { Options().Format = static_cast<std::int32_t>(index); });
  // The watch goes on after Bind returns, hence the shared hold on section. Format 0 hides it; any
  // other value, even one outside the menu, shows it.
  host.StartCoroutine(ValueWatch::Observe([] { return Options().Format; }, [section](const std::int32_t& format) {
    UiPanelBase::SetShown(format != 0, *section);
  }));

  host.BindToggle(flag, [] { return Options().KeyRootScale; }, [](bool value) { Options().KeyRootScale = value; });
  // Paired by position with texts::kExportRowValues, so both lists must keep the same order.
  float SettingsDataSubsection::* const fields[3] = {&SettingsDataSubsection::RootScale,
                                                    &SettingsDataSubsection::UnitScale,
                                                    &SettingsDataSubsection::TranslationScale};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Copied into both callbacks, which are still called after the loop is over.
    const auto field = fields[i];
    host.BindFloatField(*values[i], [field](float value) { Options().*field = value; },
                        [field] { return Options().*field; });
  }

  // The options are read at the click, not at binding. An empty callback makes the click do
  // nothing.
  UiPanelBase::OnClick(confirm, [onConfirmed = std::move(onConfirmed)] {
    if (onConfirmed) onConfirmed(Options());
  });
}

}  // namespace appweave::ui
