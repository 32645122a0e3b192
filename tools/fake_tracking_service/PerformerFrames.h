// Object frames of the take generator's performer as the live service sends them: the
// generator's take (raw motion for the post-processor, 989-float solved motion, its planted
// faults) reduced to the performer's entry, which becomes one tracked, flagged object with its
// tracking quality in the kind field, an image box inside the camera picture's window, a ring of
// points, and what the service sees of the person in its picture: an outline of a standing figure
// and its 17 body keypoints in the pixels of the picture the fake sends (as the studio reads them),
// and a box on either hand in the 1440 x 1080 reference image's pixels (as the image box).
// The take is generated once and played in a loop; frame ids keep rising across loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/tracking/proto/objs_frame.pb.h"

namespace appweave::fake_service {

// Tracking quality the performer reports (the entry's kind field).
inline constexpr std::uint32_t kPerformerQuality = 100;
// The side of the square box on each hand, in reference pixels.
inline constexpr float kHandBoxSide = 60.0f;

// The standing figure's 17 body keypoints (nose, eyes, ears, then shoulders, elbows, wrists,
// hips, knees and ankles, the person's left before right) in reference pixels, x relative to the
// figure's centre line, y down from the picture's top row.
struct FigurePoint {
  float X = 0.0f;
  float Y = 0.0f;
};
const std::vector<FigurePoint>& FigureKeypoints();
// The figure's outline (reference pixels as above), once round without repeating its first point.
const std::vector<FigurePoint>& FigureOutline();
// The centre line's x (reference pixels) for a performer whose root stands at x metres.
float FigureCentre(float rootX);

class PerformerTake {
 public:
  // march: the performer marches in place (stays in the capture area) instead of walking.
  // seconds: length of the generated take before it loops.
  // pictureWidth, pictureHeight: the size of the camera pictures sent alongside (at least 1 each).
  PerformerTake(bool march, double seconds, int pictureWidth = 160, int pictureHeight = 120);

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
