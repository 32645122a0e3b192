// What the application core uses of the usage-event service (the web services and telemetry
// library, which builds later): queueing one event with ordered properties, and forgetting the
// user. That library implements ITelemetry and installs it at start-up; until then events are
// dropped. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"

namespace appweave {

// One property value; monostate is null.
using TelemetryValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string,
                                    std::vector<std::string>>;
// Properties in insertion order.
using TelemetryProperties = std::vector<std::pair<std::string, TelemetryValue>>;

class ITelemetry {
 public:
  static constexpr const char* kSeamName = "telemetry";
  virtual ~ITelemetry() = default;
  // Queues one usage event.
  virtual void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) = 0;
  // Clears the user id and name the events carry.
  virtual void ClearUser() = 0;
};

using TelemetrySeam = SeamRegistry<ITelemetry>;

namespace Telemetry {

// Sends through the installed service; nothing when none is installed.
void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties);
void ClearUser();
// value rounded to decimals places (0 to 15): widened to double, rounded there with halves to
// even, narrowed back. 2.25 and 2.75 to 1 decimal give 2.2 and 2.8; 2.35 gives 2.3, since the
// float nearest 2.35 lies just below it.
float Round(float value, std::int32_t decimals);
// The arguments the other way round are a mistake, not a conversion.
float Round(std::int32_t decimals, float value) = delete;
// Sets key to value: replaces an existing entry in place, else appends (dictionary assignment).
void Set(TelemetryProperties& properties, std::string_view key, TelemetryValue value);
// The value under key, or null (monostate) when absent.
const TelemetryValue* Find(const TelemetryProperties& properties, std::string_view key);

}  // namespace Telemetry

}  // namespace appweave
