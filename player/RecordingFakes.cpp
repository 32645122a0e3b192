#include "player/RecordingFakes.h"

#include <algorithm>

#include "platform/engine/base/Debug.h"

namespace appweave::player {

void RecordingMessageQueue::Post(std::string_view text, MessageKind kind) {
  Messages.push_back({std::string(text), kind});
  const std::string line = "[message " + std::to_string(static_cast<int>(kind)) + "] " + std::string(text);
  if (kind == MessageKind::Error) {
    engine::Debug::LogError(line);
  } else if (kind == MessageKind::Warning) {
    engine::Debug::LogWarning(line);
  } else {
    engine::Debug::Log(line);
  }
}

void RecordingTelemetry::Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) {
  if (Queue.size() >= kMaxQueued) Queue.erase(Queue.begin());
  Queue.push_back({category, kind, properties});
}

}  // namespace appweave::player
