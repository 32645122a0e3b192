// The guided set-up pages' "value changed" usage event (kind 1): the changed item with its old
// and new value. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/core/seams/TelemetrySeam.h"

namespace appweave::browser {

void SendSetupChange(std::int32_t category, std::string_view item, TelemetryValue previous, TelemetryValue value);

}  // namespace appweave::browser
