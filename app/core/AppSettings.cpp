/*
 * Supplies the non-constant parts of the settings model: the default host, range checks for the
 * stored mode numbers, their names, and the platform test for output formats. Modes are kept as
 * plain integers, so a loaded value can lie outside the enums.
 */
#include "app/core/AppSettings.h"

#include <algorithm>

#include "app/core/CoreTexts.h"
#include "app/foundation/PlatformUtil.h"
#include "platform/engine/base/Application.h"

namespace appweave {

AppSettings::AppSettings() : OscHost(CoreTexts::kDefaultOscHost) {}

bool AppSettings::IsKnownPort(std::int32_t value) {
  return std::find(kKnownPorts.begin(), kKnownPorts.end(), value) != kKnownPorts.end();
}

namespace SettingsEnums {

bool IsDefinedPoseMode(std::int32_t value) { return value >= 1 && value <= 4; }
bool IsDefinedPoseOption(std::int32_t value) { return value >= 0 && value <= 2; }

std::string PoseModeName(std::int32_t value) {
  switch (value) {
    case 1: return "Body";
    case 2: return "Gloves";
    case 3: return "LiveStudio";
    case 4: return "HandDatagrams";
    // An undefined mode such as 9 yields "9".
    default: return std::to_string(value);
  }
}

}  // namespace SettingsEnums

namespace PlatformInfo {

bool IsSupportedFeature(std::int32_t format) {
  // Undefined format numbers pass as well.
  if (format != 11) return true;
  return PlatformUtil::IsWindowsPlatform(engine::Application::platform());
}

}  // namespace PlatformInfo

}  // namespace appweave
