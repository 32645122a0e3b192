// Stand-ins the headless player installs for the subsystems that are not built yet (on-screen
// messages): messages go to the log and are kept. (The scenes' view objects are plain data that
// count their own draws.) Main thread only.
#pragma once

#include <string>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"

namespace appweave::player {

class RecordingMessageQueue final : public IMessageQueue {
 public:
  struct Posted {
    std::string Text;
    MessageKind Kind;
  };
  void Post(std::string_view text, MessageKind kind) override;
  std::vector<Posted> Messages;
};

}  // namespace appweave::player
