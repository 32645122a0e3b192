// `StreamingStatusLoop`: the main controller's twice-a-second streaming bookkeeping: whether a
// pose source and a character are there for the selected output format, the streamer's status
// text, and the timed streaming activity that follows the streamer's verdict. Main thread only.
#pragma once

#include <string>

#include "platform/engine/core/Ref.h"

namespace appweave {

class MainController;

class StreamingStatusLoop {
 public:
  // Seconds between two ticks.
  static constexpr float kIntervalSeconds = 0.5f;

  explicit StreamingStatusLoop(engine::Ref<MainController> controller) : Controller(std::move(controller)) {}

  // Reused for every status text.
  std::string Text;
  engine::Ref<MainController> Controller;

  // One tick: readiness from the workspace selection (or playback), the status texts into the
  // application state, then the streaming activity from the streamer's verdict. Without a
  // streamer the texts and the activity are left as they are.
  void Tick();
};

}  // namespace appweave
