/*
 * Passes usage events to the installed telemetry service, or drops them, and supplies helpers that
 * round and store property values.
 */
#include "app/core/seams/TelemetrySeam.h"

#include <algorithm>
#include <cmath>

namespace appweave::Telemetry {

void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) {
  if (TelemetrySeam::IsInstalled()) TelemetrySeam::Get().Send(category, kind, properties);
}

void ClearUser() {
  if (TelemetrySeam::IsInstalled()) TelemetrySeam::Get().ClearUser();
}

float Round(float value, std::int32_t decimals) {
  if (!std::isfinite(value)) return value;
  // Decimals outside 0 to 15 are clamped. For 0.125 to 2 decimals, the scaled 12.5 is a tie and
  // goes to 12, giving 0.12.
  const double scale = std::pow(10.0, std::clamp(decimals, 0, 15));
  // nearbyint in the default rounding mode: a tie goes to the even neighbour.
  return static_cast<float>(std::nearbyint(static_cast<double>(value) * scale) / scale);
}

void Set(TelemetryProperties& properties, std::string_view key, TelemetryValue value) {
  for (auto& entry : properties) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  properties.emplace_back(std::string(key), std::move(value));
}

// The pointer refers into the list, so a later Set that appends can leave it dangling.
const TelemetryValue* Find(const TelemetryProperties& properties, std::string_view key) {
  for (const auto& entry : properties) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

}  // namespace appweave::Telemetry
