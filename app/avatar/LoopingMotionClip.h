// `LoopingMotionClip`: a small looping animation of named tracks (one per bone), read from the
// LMC1 format the studio's built-in clips ship in, and sampled by playback time.
//
// LMC1 (little-endian, binary32 floats; strings as ByteReader's length-prefixed UTF-8):
//   "LMC1" | f32 frame interval (s) | i32 N frames | i32 T tracks | T track records
//   track: name | second name | 3 × f32 vector | u8 has positions |
//          [(N + 1) × 3 × f32 positions] | (N + 1) × 4 × i16 rotations (r / 32767, normalised)
// Load checks every count against the bytes present before allocating, and rejects N < 1, T < 0,
// a frame interval that is not a positive finite number and trailing bytes. Pure data; any
// thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// The two frames a playback time falls between.
struct FramePair {
  int32_t first = 0;
  int32_t second = 0;
};

class LoopingMotionTrack {
 public:
  std::string name;     // matched against rig bone names
  std::string altName;  // stored with the track, not used
  engine::Vector3 headerVector;
  std::vector<engine::Vector3> positions;     // N + 1 entries, or empty
  std::vector<engine::Quaternion> rotations;  // N + 1 entries

  bool HasPositions() const { return !positions.empty(); }
  // Slerp from rotation first to rotation second by fraction; an index outside the rotations
  // throws IndexError.
  engine::Quaternion SampleRotation(FramePair pair, float fraction) const;
  // Lerp from position first to position second by fraction clamped to [0, 1]; an index outside
  // the positions throws IndexError.
  engine::Vector3 SamplePosition(FramePair pair, float fraction) const;
};

class LoopingMotionClip {
 public:
  static constexpr uint32_t kMagic = 0x31434D4C;  // "LMC1"

  float frameInterval = 0.0f;  // seconds per frame
  int32_t frameCount = 0;      // N
  std::vector<LoopingMotionTrack> tracks;

  // Reads an LMC1 clip. A wrong magic or an invalid value throws InvalidDataError; data that ends
  // early throws EndOfStreamError.
  static LoopingMotionClip Load(std::span<const uint8_t> bytes);
  // The clip as LMC1 bytes (components quantised to round(c × 32767), clamped to ±32767). Every
  // track must hold N + 1 rotations and none or N + 1 positions (InvalidDataError otherwise).
  static std::vector<uint8_t> Encode(const LoopingMotionClip& clip);

  // N × frameInterval, seconds.
  float GetDuration() const { return static_cast<float>(frameCount) * frameInterval; }
  // The frames around time t (seconds; any t, negative times wrap forward) and the fraction
  // between them: w = t / interval wrapped into [0, N]; first = floor(w), second = (first + 1)
  // mod N. The last frame interpolates towards frame 0; frame N is reached only at w = N exactly.
  // A non-finite time gives frames 0 and 1 at fraction 0.
  std::pair<FramePair, float> GetFramePair(float t) const;
  // The first track named name (ordinal); a name no track has throws InvalidOperationError.
  const LoopingMotionTrack& FindTrack(std::string_view name) const;
};

}  // namespace appweave
