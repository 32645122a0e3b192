// The export start: whole takes, in the chosen options' format, through the export flow.
#include <string>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/framework/seams/ExportFlow.h"

namespace appweave::browser {

namespace {

std::string FormatName(std::int32_t format) {
  const auto& names = TakeEditorTexts::kExportFormatNames;
  if (format >= 0 && static_cast<std::size_t>(format) < names.size()) return std::string(names[format]);
  return std::to_string(format);
}

}  // namespace

void TakeEditorPanel::StartExport(std::vector<std::shared_ptr<TakeRecord>> takes, SettingsDataSubsection& options,
                                  std::string_view sourceKey) {
  namespace T = TakeEditorTexts;
  TelemetryProperties payload{{std::string(T::kKeySetting), std::string(T::kSettingExport)},
                              {std::string(T::kKeySource), std::string(sourceKey)},
                              {std::string(T::kKeyCount), static_cast<std::int32_t>(takes.size())},
                              {std::string(T::kKeyFormat), FormatName(options.Format)}};
  if (options.Format != 0) {
    payload.emplace_back(std::string(T::kKeyFlag), options.KeyRootScale);
    payload.emplace_back(std::string(T::kKeyValueA), options.RootScale);
    payload.emplace_back(std::string(T::kKeyValueB), options.UnitScale);
    payload.emplace_back(std::string(T::kKeyValueC), options.TranslationScale);
  }
  Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kExport, payload);
  // Exports always cover whole takes, whatever range the options held; the record keeps 0 and 1.
  options.RangeStart = 0.0f;
  options.RangeEnd = 1.0f;
  engine::Ref<PlatformVariantSet> variants = mainController ? mainController->CharacterSetup : engine::Ref<PlatformVariantSet>();
  StartCoroutine(ui::ExportFlowSeam::Get().ExportRoutine(*this, std::move(takes), variants, options));
}

}  // namespace appweave::browser
