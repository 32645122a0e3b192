/*
 * Edits the stream's output settings: target host and port, format, two options and three scale
 * values. User input passes through the Apply rules, SelectFormat or the toggle handlers, which
 * correct it, send a usage event if something changed and store it in AppSettings. Watchers
 * started by Build then read the settings back into the elements, so the settings are the single
 * source for what is shown, even when code elsewhere changes them. FormatList and FormatIndex walk
 * the same table with the same filter, and the menu button depends on the two agreeing.
 */
#include "app/ui/pages/StreamOutputSection.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/bridges/OscProtocol.h"
#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/OutputFormat.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/RemoteNoticeCheck.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/Button.h"

namespace appweave::ui::StreamOutputSection {

namespace {

namespace texts = PageTexts;
using engine::VisualElement;

constexpr std::int32_t kCategoryStream = 20;
constexpr std::int32_t kKindChange = 1;
// Has to equal StreamControlSection::kRemoteFormat; both sections switch their elements on this
// value.
constexpr std::int32_t kRemoteFormat = 11;
constexpr std::int32_t kParamFormat = 1;
constexpr std::int32_t kDefaultPort = 11235;
// The formats the menu offers, in its order.
constexpr std::array<std::int32_t, 10> kFormats{0, 1, 2, 3, 4, 5, 8, 9, 10, 11};

// AppState::Settings must be set before any function here runs; there is no null test.
AppSettings& Settings() { return *AppState::Settings; }


void SendChange(TelemetryProperties payload) { Telemetry::Send(kCategoryStream, kKindChange, payload); }

// The format's place in FormatList, -1 when absent; read every frame, so it builds no list.
std::int32_t FormatIndex(std::int32_t format) {
  std::int32_t index = 0;
  for (const std::int32_t each : kFormats) {
    // Unsupported formats are skipped without counting, as in FormatList. If format 2 is
    // unsupported, format 3 has index 2 and not 3. A filter that differed between the two would
    // mark the wrong entry.
    if (!PlatformInfo::IsSupportedFeature(each)) continue;
    if (each == format) return index;
    ++index;
  }
  return -1;
}

}  // namespace

std::vector<std::int32_t> FormatList() {
  std::vector<std::int32_t> list;
  for (const std::int32_t format : kFormats) {
    if (PlatformInfo::IsSupportedFeature(format)) list.push_back(format);
  }
  return list;
}

// The port SelectFormat stores with a format. Formats without a case of their own share 11235.
std::int32_t DefaultPort(std::int32_t format) {
  switch (format) {
    case 1: return 11236;
    case 4: return 11237;
    case 5: return 39539;
    default: return kDefaultPort;
  }
}

// Bit n of the mask stands for format n: 0x31F has bits 0 to 4, 8 and 9 set. Format 8 shifts it to
// 3, whose lowest bit is set, so it is supported; format 5 shifts it to 0x18 and is not. The range
// is tested first because shifting by a negative or too large count is undefined.
bool SupportsOptionB(std::int32_t format) { return format >= 0 && format < 10 && ((0x31F >> format) & 1) != 0; }

// Accepts only a numeric IPv4 address and stores it in the form inet_ntop writes. Anything else, a
// host name or an empty text included, is logged and replaced by the companion host.
void ApplyHostRule(engine::TextField& field) {
  std::string text = field.value();
  in_addr address{};
  char normal[INET_ADDRSTRLEN] = {};
  // inet_pton needs a terminated text; one with a NUL inside is no address.
  if (text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1 &&
      inet_ntop(AF_INET, &address, normal, sizeof normal) != nullptr) {
    text = normal;
  } else {
    engine::Debug::LogError(texts::kStreamBadHost);
    text = std::string(OscProtocol::kCompanionHost);
  }
  field.SetValueWithoutNotify(text);
  // Compared before the setting is overwritten, or no change would ever be seen. The event names
  // the field but carries neither address.
  if (text != Settings().OscHost) SendChange({{std::string(texts::kEventKeyItem), std::string(texts::kStreamHostField)}});
  Settings().OscHost = text;
}

// Accepts 1 to 65535. A value such as 0 or 70000 is logged and becomes 11235, and the port is read
// from the field only after that correction, so the event and the setting both get the corrected
// number.
void ApplyPortRule(engine::IntegerField& field) {
  if (field.value() <= 0 || field.value() >= 65536) {
    engine::Debug::LogError(texts::kStreamBadPort);
    field.SetValueWithoutNotify(kDefaultPort);
  }
  const std::int32_t port = field.value();
  if (port != Settings().OscPort) {
    SendChange({{std::string(texts::kEventKeyItem), std::string(texts::kStreamPortField)},
                {std::string(texts::kEventKeyOld), Settings().OscPort},
                {std::string(texts::kEventKeyNew), port}});
  }
  Settings().OscPort = port;
}

void SelectFormat(std::int32_t format) {
  const std::int32_t old = Settings().OscOutputFormat;
  if (format != old) {
    SendChange({{std::string(texts::kEventKeyItem), std::string(texts::kStreamFormatButton)},
                {std::string(texts::kEventKeyOld), OutputFormats::EnumName(old)},
                {std::string(texts::kEventKeyNew), OutputFormats::EnumName(format)}});
  }
  Settings().OscOutputFormat = format;
  // Set even if the same format is chosen again, which puts an edited port back to the format's
  // default. Choosing format 5 gives 39539. The port field follows through its watcher, and no
  // separate port event is sent.
  Settings().OscPort = DefaultPort(format);
}

void ReportToggleChange(std::string_view name, bool oldValue, bool newValue) {
  if (oldValue == newValue) return;
  SendChange({{std::string(texts::kEventKeyItem), std::string(name)},
              {std::string(texts::kEventKeyOld), oldValue},
              {std::string(texts::kEventKeyNew), newValue}});
}

// Built anew for each opening, so the check mark shows the format in force at that moment.
engine::DropdownMenu BuildFormatMenu() {
  engine::DropdownMenu menu;
  for (const std::int32_t format : FormatList()) {
    menu.AppendAction(OutputFormats::GetDisplayName(format), [format] { SelectFormat(format); },
                      format == Settings().OscOutputFormat ? engine::DropdownMenu::Status::Checked
                                                           : engine::DropdownMenu::Status::Normal);
  }
  return menu;
}

void Build(VisualElement& root, const engine::Ref<UiPanelBase>& host, const engine::Ref<ContextMenuPanel>& contextMenu,
           const engine::Ref<PopupLayerService>& popupService, bool showOptionB, OptionAChanged onOptionAChanged) {
  const auto hostField = ElementQuery::RequireShared<engine::TextField>(root, texts::kStreamHostField);
  const auto portField = ElementQuery::RequireShared<engine::IntegerField>(root, texts::kStreamPortField);
  const auto optionA = ElementQuery::RequireShared<engine::Toggle>(root, texts::kStreamOptionA);
  const auto optionB = ElementQuery::RequireShared<engine::Toggle>(root, texts::kStreamOptionB);

  // The rules run when the field loses focus, so a half-typed value is not corrected. The field is
  // captured weakly because it owns this callback and would otherwise keep itself alive.
  hostField->RegisterCallback<engine::FocusOutEvent>(
      [weak = std::weak_ptr(hostField)](engine::FocusOutEvent&) {
        if (const auto field = weak.lock()) ApplyHostRule(*field);
      });
  portField->RegisterCallback<engine::FocusOutEvent>(
      [weak = std::weak_ptr(portField)](engine::FocusOutEvent&) {
        if (const auto field = weak.lock()) ApplyPortRule(*field);
      });

  // Brings changes made elsewhere into the fields, such as the port set by SelectFormat. Writing
  // without notification keeps this from looking like user input.
  host->StartCoroutine(ValueWatch::Observe(
      [] { return std::pair(Settings().OscHost, Settings().OscPort); },
      [hostField, portField](const std::pair<std::string, std::int32_t>& target) {
        hostField->SetValueWithoutNotify(target.first);
        portField->SetValueWithoutNotify(target.second);
      }));

  host->StartCoroutine(ValueWatch::Observe([] { return Settings().OscOutputFormat; },
                                           [optionB, showOptionB](const std::int32_t& format) {
                                             const bool supported = SupportsOptionB(format);
                                             UiPanelBase::SetShown(showOptionB && supported, *optionB);
                                             // Hiding the toggle is not enough, since StartStop
                                             // reads the setting itself. It stays off afterwards:
                                             // going from format 0 to 10 and back leaves the
                                             // option cleared. No usage event is sent for this.
                                             if (!supported) Settings().StreamFingers = false;
                                           }));

  // These names are in FormatList order, the order FormatIndex counts in, so the index picks the
  // right name for the button.
  std::vector<std::string> names;
  for (const std::int32_t format : FormatList()) names.push_back(OutputFormats::GetDisplayName(format));
  const auto button = ElementQuery::RequireShared<engine::Button>(root, texts::kStreamFormatButton);
  contextMenu->BindChoiceButton(*button, std::string(texts::kStreamFormatButtonText), std::move(names),
                                [] { return FormatIndex(Settings().OscOutputFormat); },
                                // The button's click keeps this factory: the host is held weakly, or
                                // the page and its whole tree would keep each other alive.
                                [weakHost = std::weak_ptr<UiPanelBase>(host.shared()), popupService,
                                 weak = std::weak_ptr<VisualElement>(button)] {
                                  engine::DropdownMenu menu = BuildFormatMenu();
                                  // The notice routine starts only if the page still exists; the
                                  // menu is returned either way.
                                  if (const engine::Ref<UiPanelBase> page(weakHost.lock()); page) {
                                    page->StartCoroutine(RemoteNoticeCheck::MenuOpenRoutine(
                                        weak, popupService, OutputFormats::GetDisplayName(texts::kNoticeRowFormat)));
                                  }
                                  return menu;
                                },
                                true);

  // Host, port and format are locked during a run, so the target cannot be edited here while the
  // stream uses it.
  host->StartCoroutine(ValueWatch::Observe([] { return AppState::ActivityRunning; },
                                           [hostField, portField, button](const bool& running) {
                                             hostField->SetEnabled(!running);
                                             portField->SetEnabled(!running);
                                             button->SetEnabled(!running);
                                           }));

  // The handler does not store the value; that is left to the callback. The setting is read again
  // afterwards, so a callback that declines the change leaves old and new equal and no event is
  // sent.
  host->BindToggle(
      *optionA, [] { return Settings().SecondPortEnabled; },
      [weak = std::weak_ptr(optionA), onChanged = std::move(onOptionAChanged)](bool value) {
        const auto toggle = weak.lock();
        if (!toggle) return;
        const bool old = Settings().SecondPortEnabled;
        if (onChanged) onChanged(*toggle, value);
        ReportToggleChange(texts::kStreamOptionA, old, Settings().SecondPortEnabled);
      });
  // This option needs no callback, so the handler stores the value itself and reports it against
  // the old one read just before.
  host->BindToggle(*optionB, [] { return Settings().StreamFingers; }, [](bool value) {
    const bool old = Settings().StreamFingers;
    Settings().StreamFingers = value;
    ReportToggleChange(texts::kStreamOptionB, old, value);
  });

  const auto params = ElementQuery::RequireShared(root, texts::kStreamParams);
  // Paired by position with kStreamParamFields: the field at index i edits the scale at index i,
  // so the two lists must be reordered together.
  float AppSettings::* const scales[3] = {&AppSettings::PositionScale, &AppSettings::RootScale,
                                          &AppSettings::MarkedBoneScale};
  for (std::size_t i = 0; i < 3; ++i) {
    auto& field = ElementQuery::Require<engine::FloatField>(*params, texts::kStreamParamFields[i]);
    // A copy for the two lambdas, which outlive the loop and the local array.
    const auto scale = scales[i];
    host->BindFloatField(field, [scale](float value) { Settings().*scale = value; },
                         [scale] { return Settings().*scale; });
  }

  // The remote format hides host, port and the extra block, and the scale fields appear for format
  // 1 alone. The shared pointers captured here keep the elements valid for the raw pointers handed
  // to SetShown.
  const auto extra = ElementQuery::RequireShared(root, texts::kStreamExtra);
  host->StartCoroutine(ValueWatch::Observe([] { return Settings().OscOutputFormat; },
                                           [hostField, portField, extra, params](const std::int32_t& format) {
                                             UiPanelBase::SetShown(format != kRemoteFormat,
                                                                   {hostField.get(), portField.get(), extra.get()});
                                             UiPanelBase::SetShown(format == kParamFormat, *params);
                                           }));
}

}  // namespace appweave::ui::StreamOutputSection
