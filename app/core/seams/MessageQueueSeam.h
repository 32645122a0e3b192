// What the application core uses of the on-screen message queue (the UI framework, which builds
// later): posting one message with its kind. The UI framework installs IMessageQueue at start-up;
// until then messages go to the engine log (success and plain as information, warnings and errors
// at their level). Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/avatar/seams/SeamRegistry.h"

namespace appweave {

enum class MessageKind : std::int32_t { Plain = 0, Success = 1, Warning = 2, Error = 3 };

class IMessageQueue {
 public:
  static constexpr const char* kSeamName = "message queue";
  virtual ~IMessageQueue() = default;
  virtual void Post(std::string_view text, MessageKind kind) = 0;
};

using MessageQueueSeam = SeamRegistry<IMessageQueue>;

namespace MessageQueue {
// Posts through the installed queue, else logs.
void Post(std::string_view text, MessageKind kind);
void PostDefault(std::string_view text);
}  // namespace MessageQueue

}  // namespace appweave
