/*
 * Packs a changed item with its old and new value into one telemetry event of the changed kind;
 * the caller picks the category, and both values are moved into their pairs.
 */
#include "app/ui/browser/SetupEvents.h"

#include <string>
#include <utility>

#include "app/ui/browser/SetupTexts.h"

namespace appweave::browser {

void SendSetupChange(std::int32_t category, std::string_view item, TelemetryValue previous, TelemetryValue value) {
  Telemetry::Send(category, SetupTexts::kKindChanged,
                  {{std::string(SetupTexts::kKeySetting), std::string(item)},
                   {std::string(SetupTexts::kKeyPrevious), std::move(previous)},
                   {std::string(SetupTexts::kKeyValue), std::move(value)}});
}

}  // namespace appweave::browser
