// `RemoteControlState`: the companion program's last report through the remote-control input:
// the state and result codes and two sequence numbers of its last status message, when that
// arrived, and when its last heartbeat arrived with its flag. One record per process, copied
// whole under the streamer's remote-state lock. Stamps are OscClock ticks; 0 = never.
#pragma once

#include <cstdint>

#include "app/bridges/OscClock.h"

namespace appweave {

struct RemoteControlState {
  std::int32_t StateCode = 0;
  std::int32_t ResultCode = 0;
  std::int32_t SequenceA = 0;
  std::int32_t SequenceB = 0;
  std::int64_t StatusStamp = 0;
  std::int64_t HeartbeatStamp = 0;
  bool HeartbeatFlag = false;

  // A report younger than 3 s; each test reads the clock anew.
  bool IsStatusFresh() const { return IsFresh(StatusStamp); }
  bool IsHeartbeatFresh() const { return IsFresh(HeartbeatStamp); }
  bool IsConnected() const { return IsStatusFresh() && IsHeartbeatFresh() && !HeartbeatFlag; }

  bool operator==(const RemoteControlState&) const = default;

 private:
  static bool IsFresh(std::int64_t stamp) {
    return stamp != 0 && OscClock::Now() - stamp < 3 * OscClock::kTicksPerSecond;
  }
};

}  // namespace appweave
