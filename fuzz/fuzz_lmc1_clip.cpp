// Entry point for the looping clip reader (LoopingMotionClip::Load, LMC1). Any input either loads
// or raises one of the documented errors; a loaded clip has N >= 1 frames, N + 1 rotations per
// track (positions none or N + 1), frame pairs inside the loop for any time, and writes back to
// bytes that load again to the same counts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "app/avatar/LoopingMotionClip.h"
#include "app/foundation/Errors.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::LoopingMotionClip clip;
  try {
    clip = appweave::LoopingMotionClip::Load({data, size});
  } catch (const appweave::AppError&) {
    return 0;
  }
  Require(clip.frameCount >= 1 && clip.frameInterval > 0.0f, "a loaded clip has frames and an interval");
  const auto keys = static_cast<std::size_t>(clip.frameCount) + 1;
  for (const auto& track : clip.tracks) {
    Require(track.rotations.size() == keys, "rotations are not N + 1");
    Require(track.positions.empty() || track.positions.size() == keys, "positions are not N + 1");
  }
  for (const float t : {0.0f, -1.0f, 12345.6f, std::numeric_limits<float>::max(), std::numeric_limits<float>::quiet_NaN()}) {
    const auto [pair, fraction] = clip.GetFramePair(t);
    Require(pair.first >= 0 && pair.first <= clip.frameCount && pair.second >= 0 && pair.second < clip.frameCount,
            "frame pair outside the loop");
    Require(!(fraction < 0.0f) && !(fraction > 1.0f), "fraction outside [0, 1]");
    for (const auto& track : clip.tracks) (void)track.SampleRotation(pair, fraction);
  }
  const auto again = appweave::LoopingMotionClip::Load(appweave::LoopingMotionClip::Encode(clip));
  Require(again.frameCount == clip.frameCount && again.tracks.size() == clip.tracks.size(), "round trip lost counts");
  return 0;
}
