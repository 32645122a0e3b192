/*
 * Keeps usage events in arrival order in a vector, so dropping the front one shifts the rest.
 */
#include "player/RecordingFakes.h"

#include <algorithm>

namespace appweave::player {

void RecordingTelemetry::Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) {
  if (Queue.size() >= kMaxQueued) Queue.erase(Queue.begin());
  Queue.push_back({category, kind, properties});
}

}  // namespace appweave::player
