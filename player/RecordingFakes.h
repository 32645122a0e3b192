// Stand-ins the headless player installs for the subsystems that are not built yet (usage
// events). Nothing leaves the machine: usage events are queued in memory (at most kMaxQueued).
// (The scenes' view objects are plain data that count their own draws.) Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"

namespace appweave::player {

class RecordingTelemetry final : public ITelemetry {
 public:
  static constexpr std::size_t kMaxQueued = 1000;
  struct Event {
    std::int32_t Category = 0;
    std::int32_t Kind = 0;
    TelemetryProperties Properties;
  };

  // Queues the event; when the queue is full the oldest event is dropped.
  void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) override;
  void ClearUser() override { ++UserClears; }

  std::vector<Event> Queue;
  int UserClears = 0;
};

}  // namespace appweave::player
