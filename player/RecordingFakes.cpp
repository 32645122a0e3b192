#include "player/RecordingFakes.h"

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

}  // namespace appweave::player
