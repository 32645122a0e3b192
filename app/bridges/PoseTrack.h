// A list of time-stamped sets of hand-bone rotations (one per bone of
// SkeletonDefinition::HandsWithFingers), built from a take's recorded device messages, sorted
// once and sampled at a normalised position between the first and the last entry's time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/core/seams/DeviceBridgeSeam.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

class PoseTrack final : public IHandPoseSampler {
 public:
  struct Entry {
    double Time = 0.0;
    std::vector<engine::Quaternion> Rotations;
  };

  // Number of hand bones (the combined hand-bone list).
  static constexpr std::size_t kBoneCount = 32;

  PoseTrack() = default;

  // One entry at time 0 with identity rotations.
  static std::shared_ptr<PoseTrack> CreateEmpty();

  // Appends (time, a copy of rotations); no ordering is enforced.
  void Add(std::span<const engine::Quaternion> rotations, double time);
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  const std::vector<Entry>& Entries() const { return entries_; }

  // By time, ascending, NaN before every number; equal times may change order.
  void Sort() override;
  // The index of the first entry whose time is greater than time (Count() when none).
  std::int32_t UpperBound(double time) const;
  // A new array: identity rotations for no entry, entry 0 for one, else the rotations at x
  // (clamped to [0, 1]) of the span between the first and the last entry's time.
  std::vector<engine::Quaternion> Sample(float x) const;

  void Reset() override {}
  std::vector<engine::Quaternion> SampleAt(float t) override { return Sample(t); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace appweave
