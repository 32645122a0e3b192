/*
 * Builds two looping rotation clips from numbers in the code and writes them to disk as encoded
 * files. The whole-body clip starts from nine key poses held as Euler degrees per bone. For each
 * frame the two neighbouring key poses are blended, and the result becomes one quaternion in each
 * bone's track. The hand clip skips the key poses and drives fifteen finger bones from a single
 * cosine. Both clips take their track names and header vectors from the skeleton tables, so bone
 * numbering ties the poses, the tracks and the offsets together.
 */
#include "tools/humanoid_generator/StudioClips.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/TakeDetails.h"

namespace appweave::synth {

namespace {

using SD = SkeletonDefinition;
using Pose = std::array<engine::Vector3, SD::Count>;  // Euler degrees per bone

// Arms hang from the T-pose by this much about z (left arm down is +z, right arm -z).
constexpr float kArmsDown = 70.0f;

// Bones not set here stay at zero degrees, which is the T-pose rest.
Pose ArmsDown() {
  Pose pose{};
  pose[SD::LeftArm] = engine::Vector3(0, 0, kArmsDown);
  pose[SD::RightArm] = engine::Vector3(0, 0, -kArmsDown);
  return pose;
}

// The key poses in kStudioKeyFrames order.
std::array<Pose, kStudioKeyFrames.size()> KeyPoses() {
  // Index k here is paired with kStudioKeyFrames[k] in PoseAt, so a pose inserted or moved needs
  // the same change in that list.
  std::array<Pose, kStudioKeyFrames.size()> keys;
  keys[0] = ArmsDown();
  keys[1] = Pose{};  // arms out
  keys[2] = ArmsDown();
  keys[2][SD::Neck] = engine::Vector3(0, 20, 0);
  keys[2][SD::Head] = engine::Vector3(0, 25, 0);
  keys[3] = Pose{};
  keys[3][SD::LeftArm] = engine::Vector3(0, -85, 0);
  keys[3][SD::RightArm] = engine::Vector3(0, 85, 0);
  keys[3][SD::Spine1] = engine::Vector3(20, 0, 0);
  keys[4] = ArmsDown();
  keys[4][SD::Spine] = engine::Vector3(0, 0, 12);
  keys[4][SD::Spine1] = engine::Vector3(0, 0, 12);
  keys[4][SD::Spine2] = engine::Vector3(0, 0, 8);
  keys[5] = ArmsDown();
  // Thigh, shin and foot turn about the same axis and add up to -80 + 100 - 20 = 0 degrees, which
  // keeps the soles level.
  keys[5][SD::LeftUpLeg] = engine::Vector3(-80, 0, 0);
  keys[5][SD::RightUpLeg] = engine::Vector3(-80, 0, 0);
  keys[5][SD::LeftLeg] = engine::Vector3(100, 0, 0);
  keys[5][SD::RightLeg] = engine::Vector3(100, 0, 0);
  keys[5][SD::LeftFoot] = engine::Vector3(-20, 0, 0);
  keys[5][SD::RightFoot] = engine::Vector3(-20, 0, 0);
  keys[6] = Pose{};
  keys[6][SD::LeftArm] = engine::Vector3(0, 0, -80);
  keys[6][SD::RightArm] = engine::Vector3(0, 0, 80);
  keys[7] = ArmsDown();
  keys[7][SD::Spine] = engine::Vector3(0, 15, 0);
  keys[7][SD::Spine1] = engine::Vector3(0, 15, 0);
  keys[7][SD::Spine2] = engine::Vector3(0, 10, 0);
  keys[8] = ArmsDown();
  keys[8][SD::LeftArm] = engine::Vector3(0, -40, 50);
  keys[8][SD::RightArm] = engine::Vector3(0, 40, -50);
  keys[8][SD::LeftForeArm] = engine::Vector3(0, -90, 0);
  keys[8][SD::RightForeArm] = engine::Vector3(0, 90, 0);
  return keys;
}

// PoseAt passes values below 0 and above 1 during the holds; the clamp turns those into exactly
// the one key or the other.
float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The pose at frame f: a key pose within kHoldFrames of its frame, else eased between the keys
// around it (the last key eases back to the first at the loop's end).
Pose PoseAt(int32_t f, const std::array<Pose, kStudioKeyFrames.size()>& keys) {
  const std::size_t count = kStudioKeyFrames.size();
  for (std::size_t k = 0; k < count; ++k) {
    const int32_t start = kStudioKeyFrames[k];
    const int32_t next = k + 1 < count ? kStudioKeyFrames[k + 1] : kWholeBodyFrames;
    if (f < start || f >= next) continue;
    const Pose& from = keys[k];
    const Pose& to = keys[(k + 1) % count];
    // A hold takes at most a third of the gap, leaving room to ease. Frames 2508 to 2532 are 24
    // apart, so the hold is 8 and the easing runs from 2516 to 2524; from 0 to 106 the hold is the
    // full 30 and the easing spans 46 frames.
    const int32_t hold = std::min(kHoldFrames, (next - start) / 3);
    const float span = static_cast<float>(std::max(1, next - start - 2 * hold));
    const float t = SmoothStep(static_cast<float>(f - start - hold) / span);
    Pose pose;
    // The blend is per Euler component, before any quaternion exists. At frame 53, t is (53 - 30)
    // / 46 = 0.5, so the left arm's z is halfway from 70 to 0, at 35 degrees.
    for (std::size_t b = 0; b < pose.size(); ++b) pose[b] = from[b] + (to[b] - from[b]) * t;
    return pose;
  }
  // Reached for f = kWholeBodyFrames, which lies past the last half-open interval; the closing
  // sample thus equals frame 0.
  return keys[0];
}

// The offsets table has no entry for bone 0, so bone b is found at index b - 1.
engine::Vector3 HeaderVector(int32_t bone) {
  if (bone == 0) return engine::Vector3::zero;
  const engine::Vector3 offset = TakeDetails::DefaultOffsets()[static_cast<std::size_t>(bone - 1)];
  return engine::Vector3(-offset.x, offset.y, offset.z);
}

LoopingMotionTrack TrackOf(int32_t bone) {
  LoopingMotionTrack track;
  track.name = std::string(SD::BoneNames[static_cast<std::size_t>(bone)]);
  track.altName = track.name;
  track.headerVector = HeaderVector(bone);
  return track;
}

void WriteClip(const std::string& path, const LoopingMotionClip& clip) {
  const std::vector<uint8_t> bytes = LoopingMotionClip::Encode(clip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays failed through the write, so this one test covers both
  // cases.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

LoopingMotionClip StudioWholeBodyClip() {
  LoopingMotionClip clip;
  clip.frameInterval = 1.0f / kStudioClipRate;
  clip.frameCount = kWholeBodyFrames;
  const auto keys = KeyPoses();
  // Tracks are added in bone order first, because the frame loop below finds them by bone index.
  for (int32_t bone = 0; bone < SD::Count; ++bone) clip.tracks.push_back(TrackOf(bone));
  // The end is inclusive: 4,051 intervals need 4,052 samples, the last one closing the loop.
  for (int32_t f = 0; f <= clip.frameCount; ++f) {
    const Pose pose = PoseAt(f, keys);
    for (int32_t bone = 0; bone < SD::Count; ++bone) {
      const engine::Vector3 e = pose[static_cast<std::size_t>(bone)];
      clip.tracks[static_cast<std::size_t>(bone)].rotations.push_back(engine::Quaternion::Euler(e.x, e.y, e.z));
    }
  }
  return clip;
}

LoopingMotionClip StudioRightHandClip() {
  LoopingMotionClip clip;
  clip.frameInterval = 1.0f / kStudioClipRate;
  clip.frameCount = kHandFrames;
  // Relies on the right-hand finger bones being numbered consecutively with the thumb's first.
  for (int32_t bone = SD::RightHandThumb1; bone <= SD::RightHandPinky3; ++bone) {
    LoopingMotionTrack track = TrackOf(bone);
    const bool thumb = bone <= SD::RightHandThumb3;
    const float most = thumb ? 35.0f : 75.0f;
    for (int32_t f = 0; f <= clip.frameCount; ++f) {
      // Closed at the middle of the loop, open at both ends.
      const float phase = static_cast<float>(f) / static_cast<float>(clip.frameCount);
      // Gives 0 at frame 0, 0.5 at frame 30, 1 at frame 60 and 0 again at frame 120, so fingers
      // reach -75 degrees and the thumb 35.
      const float curl = 0.5f - 0.5f * std::cos(2.0f * 3.14159265f * phase);
      track.rotations.push_back(engine::Quaternion::Euler(0.0f, thumb ? most * curl : 0.0f, thumb ? 0.0f : -most * curl));
    }
    clip.tracks.push_back(std::move(track));
  }
  return clip;
}

// The body clip is written first, so it stays on disk if writing the hand clip throws.
std::string WriteStudioClips(const std::string& dir) {
  std::filesystem::create_directories(dir);
  const std::string body = dir + "/studio_whole_body.lmc1";
  WriteClip(body, StudioWholeBodyClip());
  WriteClip(dir + "/studio_right_hand.lmc1", StudioRightHandClip());
  return body;
}

}  // namespace appweave::synth
