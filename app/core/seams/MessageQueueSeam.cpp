/*
 * Hands each message to the installed on-screen queue or, while there is none, to the engine log,
 * deciding anew at every call.
 */
#include "app/core/seams/MessageQueueSeam.h"

#include <string>

#include "platform/engine/base/Debug.h"

namespace appweave::MessageQueue {

void Post(std::string_view text, MessageKind kind) {
  if (MessageQueueSeam::IsInstalled()) {
    MessageQueueSeam::Get().Post(text, kind);
    return;
  }
  switch (kind) {
    case MessageKind::Warning: engine::Debug::LogWarning(text); break;
    case MessageKind::Error: engine::Debug::LogError(text); break;
    // Plain, Success and any value outside the enum land here.
    default: engine::Debug::Log(text); break;
  }
}

void PostDefault(std::string_view text) { Post(text, MessageKind::Plain); }

}  // namespace appweave::MessageQueue
