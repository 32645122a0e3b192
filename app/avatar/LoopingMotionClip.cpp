/*
 * Decodes and encodes LMC1 clips and samples them as a loop. Load checks the counts against the
 * bytes present, then reads each track's optional positions and its rotations, one key more than
 * the frame count. For playback, GetFramePair turns a time into two key indices and a fraction,
 * which a track's SampleRotation or SamplePosition blends. Encode writes the fields in the order
 * Load reads them, so a layout change has to be made in both.
 */
#include "app/avatar/LoopingMotionClip.h"

#include <cmath>

#include "app/avatar/ByteReader.h"
#include "app/avatar/ByteWriter.h"
#include "app/foundation/Errors.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {

constexpr float kComponentScale = 32767.0f;
// Smallest track record: two empty names, the vector, the flag and N + 1 rotations.
constexpr uint64_t kTrackFixedBytes = 1 + 1 + 12 + 1;
constexpr uint64_t kRotationBytes = 8;
constexpr uint64_t kPositionBytes = 12;

engine::Vector3 ReadVector(ByteReader& in) {
  // Declarators are evaluated from left to right, so the reads follow the stored order; as
  // constructor arguments in parentheses they would have no fixed order.
  const float x = in.ReadF32(), y = in.ReadF32(), z = in.ReadF32();
  return {x, y, z};
}

// Rounds to the nearest step and clamps to -32767..32767, so 1.0 gives 32767 and 0.5 gives 16384
// in the default rounding mode (16383.5 goes to the even neighbour). The clamp comes before the
// cast, because casting an out-of-range float to an integer is undefined.
int16_t Quantize(float component) {
  const float scaled = std::nearbyint(component * kComponentScale);
  if (!(scaled > -kComponentScale)) return -32767;  // also NaN
  if (scaled > kComponentScale) return 32767;
  return static_cast<int16_t>(scaled);
}

}  // namespace

engine::Quaternion LoopingMotionTrack::SampleRotation(FramePair pair, float fraction) const {
  const auto n = static_cast<int64_t>(rotations.size());
  if (pair.first < 0 || pair.first >= n || pair.second < 0 || pair.second >= n) {
    throw IndexError("LMC1 track '" + name + "': frame pair outside its rotations");
  }
  return engine::Quaternion::Slerp(rotations[static_cast<size_t>(pair.first)], rotations[static_cast<size_t>(pair.second)],
                                   fraction);
}

// A track without positions has n = 0, so every pair throws; callers check HasPositions first.
engine::Vector3 LoopingMotionTrack::SamplePosition(FramePair pair, float fraction) const {
  const auto n = static_cast<int64_t>(positions.size());
  if (pair.first < 0 || pair.first >= n || pair.second < 0 || pair.second >= n) {
    throw IndexError("LMC1 track '" + name + "': frame pair outside its positions");
  }
  return engine::Vector3::Lerp(positions[static_cast<size_t>(pair.first)], positions[static_cast<size_t>(pair.second)],
                               fraction);
}

LoopingMotionClip LoopingMotionClip::Load(std::span<const uint8_t> bytes) {
  ByteReader in(bytes, "LMC1 clip");
  // The size test comes first, so input too short for the magic number gets this same error.
  if (bytes.size() < 4 || in.ReadU32() != kMagic) throw InvalidDataError("LMC1 clip: not an LMC1 clip (wrong magic)");
  LoopingMotionClip clip;
  clip.frameInterval = in.ReadF32();
  clip.frameCount = in.ReadI32();
  const int32_t trackCount = in.ReadI32();
  if (!std::isfinite(clip.frameInterval) || !(clip.frameInterval > 0.0f)) {
    in.ThrowInvalid("frame interval is not a positive number of seconds");
  }
  if (clip.frameCount < 1) in.ThrowInvalid("frame count " + std::to_string(clip.frameCount) + " below 1");
  if (trackCount < 0) in.ThrowInvalid("negative track count");
  // Widened before the addition, since the largest 32-bit frame count plus 1 would overflow.
  const uint64_t keys = static_cast<uint64_t>(clip.frameCount) + 1;
  // Every track needs at least its fixed part and its rotations, so T and N are bounded by the
  // bytes present before anything is reserved.
  in.RequireElements(keys, kRotationBytes);
  // With 30 frames there are 31 keys, so a track takes at least 15 + 31 * 8 = 263 bytes.
  in.RequireElements(static_cast<uint64_t>(trackCount), kTrackFixedBytes + keys * kRotationBytes);
  clip.tracks.reserve(static_cast<size_t>(trackCount));
  for (int32_t t = 0; t < trackCount; ++t) {
    LoopingMotionTrack& track = clip.tracks.emplace_back();
    track.name = in.ReadString();
    track.altName = in.ReadString();
    track.headerVector = ReadVector(in);
    if (in.ReadU8() != 0) {
      // The check before the loop assumed no positions, so their size is tested here before
      // reserving.
      in.RequireElements(keys, kPositionBytes);
      track.positions.reserve(static_cast<size_t>(keys));
      for (uint64_t k = 0; k < keys; ++k) track.positions.push_back(ReadVector(in));
    }
    // Names and positions may have used up bytes that the first check counted for later tracks, so
    // the rotations are tested again.
    in.RequireElements(keys, kRotationBytes);
    track.rotations.reserve(static_cast<size_t>(keys));
    for (uint64_t k = 0; k < keys; ++k) {
      engine::Quaternion q;
      q.x = in.ReadI16() / kComponentScale;
      q.y = in.ReadI16() / kComponentScale;
      q.z = in.ReadI16() / kComponentScale;
      q.w = in.ReadI16() / kComponentScale;
      // Rounding to 16 bits leaves the length slightly off 1, which normalizing corrects.
      track.rotations.push_back(engine::Quaternion::Normalize(q));
    }
  }
  if (in.Remaining() != 0) in.ThrowInvalid(std::to_string(in.Remaining()) + " trailing bytes");
  return clip;
}

std::vector<uint8_t> LoopingMotionClip::Encode(const LoopingMotionClip& clip) {
  const auto keys = static_cast<size_t>(clip.frameCount) + 1;
  ByteWriter out;
  out.Write<uint32_t>(kMagic);
  out.Write<float>(clip.frameInterval);
  out.Write<int32_t>(clip.frameCount);
  out.Write<int32_t>(static_cast<int32_t>(clip.tracks.size()));
  for (const LoopingMotionTrack& track : clip.tracks) {
    // No key count is stored per track; Load derives it from the frame count, so a track of
    // another size would shift everything read after it.
    if (track.rotations.size() != keys || (track.HasPositions() && track.positions.size() != keys)) {
      throw InvalidDataError("LMC1 clip: track '" + track.name + "' does not hold N + 1 keys");
    }
    out.WriteString(track.name);
    out.WriteString(track.altName);
    for (float c : {track.headerVector.x, track.headerVector.y, track.headerVector.z}) out.Write<float>(c);
    out.Write<uint8_t>(track.HasPositions() ? 1 : 0);
    for (const auto& p : track.positions) {
      out.Write<float>(p.x);
      out.Write<float>(p.y);
      out.Write<float>(p.z);
    }
    for (const auto& q : track.rotations) {
      for (float c : {q.x, q.y, q.z, q.w}) out.Write<int16_t>(Quantize(c));
    }
  }
  return out.Take();
}

std::pair<FramePair, float> LoopingMotionClip::GetFramePair(float t) const {
  if (frameCount < 1 || !(frameInterval > 0.0f)) return {{0, 0}, 0.0f};  // not from Load
  const auto n = static_cast<float>(frameCount);
  const float f = t / frameInterval;
  float w = f - std::floor(f / n) * n;
  // A NaN or infinite time shows the first key; the modulo keeps the second index at 0 in a
  // one-frame clip.
  if (!std::isfinite(w)) return {{0, 1 % frameCount}, 0.0f};
  if (w < 0.0f) w = 0.0f;
  // For a tiny negative f, w can round up to n itself. Then first is frameCount, which the extra
  // last key covers, and the fraction is 0.
  if (w > n) w = n;
  const auto first = static_cast<int32_t>(w);
  return {{first, (first + 1) % frameCount}, w - static_cast<float>(first)};
}

// Compares name only, not altName, and the first match wins. The reference is valid only while
// tracks is not resized.
const LoopingMotionTrack& LoopingMotionClip::FindTrack(std::string_view name) const {
  for (const auto& track : tracks) {
    if (track.name == name) return track;
  }
  throw InvalidOperationError("LMC1 clip: no track named '" + std::string(name) + "'");
}

}  // namespace appweave
