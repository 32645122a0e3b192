// The export start: whole takes, in the chosen options' format, through the export flow.
#include <exception>
#include <string>
#include <variant>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/framework/seams/ExportFlow.h"
#include "platform/engine/base/Debug.h"

namespace appweave::browser {

namespace {

std::string FormatName(std::int32_t format) {
  const auto& names = TakeEditorTexts::kExportFormatNames;
  if (format >= 0 && static_cast<std::size_t>(format) < names.size()) return std::string(names[format]);
  return std::to_string(format);
}

// Steps the export and every routine it yields, each inside a guard: an error anywhere in it ends
// the export with its reason shown to the user, not only as a line in the log (the scheduler
// would end the whole routine and say nothing on the page).
engine::IEnumerator GuardExport(engine::IEnumerator inner, std::shared_ptr<bool> failed) {
  for (;;) {
    bool more = false;
    try {
      more = inner.MoveNext();
    } catch (const std::exception& error) {
      *failed = true;
      engine::Debug::LogException(error);
      MessageQueue::Post(std::string(TakeEditorTexts::kExportStoppedPrefix) + error.what(), MessageKind::Error);
      co_return;
    }
    if (!more) co_return;
    const engine::YieldItem item = inner.Current();
    if (const auto* nested = std::get_if<engine::IEnumerator>(&item.value())) {
      co_yield GuardExport(*nested, failed);
      if (*failed) co_return;
    } else {
      co_yield item;
    }
  }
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
  StartCoroutine(GuardExport(ui::ExportFlowSeam::Get().ExportRoutine(*this, std::move(takes), variants, options),
                             std::make_shared<bool>(false)));
}

}  // namespace appweave::browser
