// The usage events' static face: each event becomes a self-describing JSON document (14 entries:
// time, version, platform, run, user id and name, context, the local service's two texts, scene,
// schema, category, kind, payload) queued in the preference store, from where WebApiClient
// uploads it. Sending never needs a client in the scene: the queue is the stored value itself.
// Every Send reads the whole queue, appends and writes it back, keeping the newest 1000.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/JsonStoredValue.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave::WebTelemetry {

using Json = engine::internal::Json;

// The process's event state (not persisted).
struct State {
  std::string RunId;
  std::optional<std::int32_t> UserId;
  std::optional<std::string> UserName;
  std::optional<std::string> LastSceneName;
};
State& Current();
// Forgets the run id, user and last scene (a new process, for tests).
void ResetState();

// The document of one event, as indented JSON text.
std::string BuildEvent(std::int32_t category, std::int32_t kind, const Json& payload);
// The member name of a category or kind; a number outside the names is written in decimal.
std::string CategoryName(std::int32_t category);
std::string KindName(std::int32_t kind);
// The payload object of a property list, in insertion order.
Json PayloadOf(const TelemetryProperties& properties);

// Builds the event and appends it to the event queue, keeping the newest 1000.
void Send(std::int32_t category, std::int32_t kind, const Json& payload);
void ClearUser();

// The two stored queues.
JsonStoredValue<std::vector<std::string>> EventQueue();
JsonStoredValue<std::vector<std::string>> LogQueue();
// A queue's documents; an unreadable stored queue reads as empty (logged).
std::vector<std::string> ReadQueue(const JsonStoredValue<std::vector<std::string>>& queue);
// The documents of a queue's stored text (the JSON of a one-member wrapper holding an array of
// texts); entries that are not texts are left out. Throws engine::ArgumentException when the
// text is not a JSON object. Never quotes the text.
std::vector<std::string> ParseQueue(std::string_view storedText);

// The telemetry service behind the application core's seam.
class Service final : public ITelemetry {
 public:
  void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) override;
  void ClearUser() override;
};

}  // namespace appweave::WebTelemetry
