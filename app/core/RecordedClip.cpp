/*
 * Stores captured poses in parallel arrays, where one index means the same frame in each, and
 * computes poses between frames. Frames arrive through AddFrame, which reads live bones, or
 * through the view's AppendFrame, which copies given arrays; both extend the five arrays together.
 * SampleSpline unpacks a segment into Sample, which checks the four frame indices and then blends
 * bone by bone. RecordedClipView owns no frame data: it reads and writes the shared clip it was
 * made with, which must not be null.
 */
#include "app/core/RecordedClip.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Scales q to length 1, so (0, 0, 0, 2) becomes (0, 0, 0, 1). The negated comparison also sends a
// NaN magnitude to identity, which a plain "less than" test would let through.
Quaternion NormalisedOrIdentity(Quaternion q) {
  const float magnitude = std::sqrt(Quaternion::Dot(q, q));
  if (!(magnitude >= Quaternion::kEpsilon)) return Quaternion::identity;
  return Quaternion(q.x / magnitude, q.y / magnitude, q.z / magnitude, q.w / magnitude);
}

}  // namespace

void RecordedClip::AddFrame(std::uint32_t frameId, std::span<const engine::Ref<engine::Transform>> bones,
                            bool hasData, engine::Vector2 value) {
  // The bones are read into local arrays before the clip is touched, so an exception while reading
  // leaves no half-added frame.
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  positions.reserve(bones.size());
  rotations.reserve(bones.size());
  for (const auto& bone : bones) {
    positions.push_back(bone->localPosition());
    rotations.push_back(bone->localRotation());
  }
  FrameIds.push_back(frameId);
  Positions.push_back(std::move(positions));
  Rotations.push_back(std::move(rotations));
  FrameValues.push_back(value);
  HasData.push_back(hasData);
}

std::tuple<std::vector<Vector3>, std::vector<Quaternion>, engine::Vector2> RecordedClip::Sample(
    std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3, float t) const {
  // Checks the sign before the cast to an unsigned index, and tests the arrays separately because
  // they are public and could differ in length. The same frame may be passed for several of the
  // four indices.
  const auto frame = [this](std::int32_t i) {
    if (i < 0 || i >= FrameCount() || static_cast<std::size_t>(i) >= Positions.size() ||
        static_cast<std::size_t>(i) >= Rotations.size()) {
      throw IndexError("RecordedClip: frame " + std::to_string(i) + " is outside the clip");
    }
    return static_cast<std::size_t>(i);
  };
  const std::size_t f0 = frame(i0), f1 = frame(i1), f2 = frame(i2), f3 = frame(i3);
  // Frame i0 sets the bone count. With 20 bones there and 22 in i2, the last two of i2 are
  // ignored; with 22 there and 20 in i2, the loop throws at j = 20.
  const std::size_t n = Positions[f0].size();
  std::vector<Vector3> positions(n);
  std::vector<Quaternion> rotations(n);
  for (std::size_t j = 0; j < n; ++j) {
    // Every frame holds the same bones (one rig per clip); a shorter frame is a broken clip.
    if (Positions[f1].size() <= j || Positions[f2].size() <= j || Positions[f3].size() <= j ||
        Rotations[f0].size() <= j || Rotations[f1].size() <= j || Rotations[f2].size() <= j ||
        Rotations[f3].size() <= j) {
      throw IndexError("RecordedClip: the frames hold different bone counts");
    }
    positions[j] = CommonExtensions::CatmullRom(Positions[f0][j], Positions[f1][j], Positions[f2][j], Positions[f3][j], t);
    rotations[j] = CommonExtensions::RotationSpline(
        NormalisedOrIdentity(Rotations[f0][j]), NormalisedOrIdentity(Rotations[f1][j]),
        NormalisedOrIdentity(Rotations[f2][j]), NormalisedOrIdentity(Rotations[f3][j]), t);
  }
  // The value is taken whole from frame i1, not blended with t.
  return {std::move(positions), std::move(rotations), FrameValues[f1]};
}

RecordedPoseSample RecordedClip::SampleSpline(const CommonExtensions::SplineIndices& segment) const {
  auto [positions, rotations, value] = Sample(segment.i0, segment.i1, segment.i2, segment.i3, segment.t);
  return RecordedPoseSample{std::move(positions), std::move(rotations), value};
}

// Guards the per-frame getters. It checks only FrameValues and FrameIds, so the other arrays must
// have grown in step with them.
std::size_t RecordedClipView::Index(std::int32_t frame) const {
  if (frame < 0 || frame >= clip_->FrameCount() || static_cast<std::size_t>(frame) >= clip_->FrameIds.size()) {
    throw IndexError("RecordedClip: frame " + std::to_string(frame) + " is outside the clip");
  }
  return static_cast<std::size_t>(frame);
}

std::int32_t RecordedClipView::FrameId(std::int32_t frame) const {
  return static_cast<std::int32_t>(clip_->FrameIds[Index(frame)]);
}
// The span borrows the clip's own array: it must not outlive the clip or a change to that frame.
std::span<const Vector3> RecordedClipView::Positions(std::int32_t frame) const { return clip_->Positions[Index(frame)]; }
std::span<const Quaternion> RecordedClipView::Rotations(std::int32_t frame) const {
  return clip_->Rotations[Index(frame)];
}
engine::Vector2 RecordedClipView::PairValue(std::int32_t frame) const { return clip_->FrameValues[Index(frame)]; }
bool RecordedClipView::Flag(std::int32_t frame) const { return clip_->HasData[Index(frame)]; }

// Sets total capacity, not room for extra frames; a negative count is treated as 0 and FrameCount
// does not change.
void RecordedClipView::Reserve(std::int32_t frames) {
  const auto n = static_cast<std::size_t>(std::max(frames, 0));
  clip_->FrameIds.reserve(n);
  clip_->Positions.reserve(n);
  clip_->Rotations.reserve(n);
  clip_->FrameValues.reserve(n);
  clip_->HasData.reserve(n);
}

void RecordedClipView::AppendFrame(std::int32_t frameId, std::span<const Vector3> positions,
                                   std::span<const Quaternion> rotations, engine::Vector2 pairValue, bool flag) {
  // A negative id wraps here and FrameId casts it back: -1 is stored as 4294967295 and read as -1.
  clip_->FrameIds.push_back(static_cast<std::uint32_t>(frameId));
  clip_->Positions.emplace_back(positions.begin(), positions.end());
  clip_->Rotations.emplace_back(rotations.begin(), rotations.end());
  clip_->FrameValues.push_back(pairValue);
  clip_->HasData.push_back(flag);
}

}  // namespace appweave
