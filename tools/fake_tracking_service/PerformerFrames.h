// Object frames of the take generator's performer as the live service sends them: the
// generator's take (raw motion for the post-processor, 989-float solved motion, its planted
// faults) reduced to the performer's entry, which becomes one tracked, flagged object with its
// tracking quality in the kind field, an image box inside the camera picture's window and a ring
// of points. The take is generated once and played in a loop; frame ids keep rising across loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"

namespace appweave::fake_service {

// Tracking quality the performer reports (the entry's kind field).
inline constexpr std::uint32_t kPerformerQuality = 100;

class PerformerTake {
 public:
  // march: the performer marches in place (stays in the capture area) instead of walking.
  // seconds: length of the generated take before it loops.
  PerformerTake(bool march, double seconds);

  // Messages per loop (60 per second: three sub-frames per frame id).
  std::size_t Size() const { return frames_.size(); }
  // Message `index` of the endless stream, with the object in `state` (3 tracked; 2 and 4
  // while a calibration runs) and the given send time.
  link::ObjsFrame Frame(std::uint64_t index, int state, std::uint64_t sendTimeMicros) const;

 private:
  std::vector<link::ObjsFrame> frames_;
  std::uint32_t fidSpan_ = 0;
};

}  // namespace appweave::fake_service
