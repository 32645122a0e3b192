// `RecordedClip`: a take turned into animation: per captured frame, the local position and
// rotation of every rig bone, the frame's id, its 8-byte per-frame value and whether the capture
// found data for the object. The time base is fixed at 60 frames per second; samples between
// frames use Catmull-Rom positions and the foundation's four-point rotation spline.
// RecordedClipView presents a clip as the rig binding's IRecordedClip. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "app/avatar/seams/AppCoreSeam.h"
#include "app/foundation/CommonExtensionsRotation.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RecordedClip {
 public:
  static constexpr float kFramesPerSecond = 60.0f;

  std::vector<std::uint32_t> FrameIds;
  std::vector<std::vector<engine::Vector3>> Positions;
  std::vector<std::vector<engine::Quaternion>> Rotations;
  std::vector<engine::Vector2> FrameValues;
  std::vector<bool> HasData;

  // The number of FrameValues entries.
  std::int32_t FrameCount() const { return static_cast<std::int32_t>(FrameValues.size()); }
  // FrameCount / 60, seconds.
  float Duration() const { return static_cast<float>(FrameCount()) / kFramesPerSecond; }

  // Appends one frame: the bones' current local positions and rotations, in the given order.
  void AddFrame(std::uint32_t frameId, std::span<const engine::Ref<engine::Transform>> bones, bool hasData,
                engine::Vector2 value);

  // The pose between frames i1 and i2 at t, with i0 and i3 as outer neighbours (indices from
  // CommonExtensions::SplineSegment): per bone a Catmull-Rom position and the rotation spline of
  // the four rotations, each normalised first (a rotation shorter than 1e-6 counts as identity);
  // and frame i1's value. Indices must lie in 0..FrameCount - 1.
  std::tuple<std::vector<engine::Vector3>, std::vector<engine::Quaternion>, engine::Vector2> Sample(
      std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3, float t) const;
  RecordedPoseSample SampleSpline(const CommonExtensions::SplineIndices& segment) const;

  // A deep copy sharing no array with this clip.
  std::shared_ptr<RecordedClip> Clone() const { return std::make_shared<RecordedClip>(*this); }
};

// A clip as the rig binding's IRecordedClip (the avatar slots play and bake through it).
class RecordedClipView final : public IRecordedClip {
 public:
  explicit RecordedClipView(std::shared_ptr<RecordedClip> clip) : clip_(std::move(clip)) {}
  const std::shared_ptr<RecordedClip>& Clip() const { return clip_; }

  std::int32_t FrameCount() const override { return clip_->FrameCount(); }
  RecordedPoseSample SampleSpline(const CommonExtensions::SplineIndices& segment) const override {
    return clip_->SampleSpline(segment);
  }
  std::int32_t FrameId(std::int32_t frame) const override;
  std::span<const engine::Vector3> Positions(std::int32_t frame) const override;
  std::span<const engine::Quaternion> Rotations(std::int32_t frame) const override;
  engine::Vector2 PairValue(std::int32_t frame) const override;
  bool Flag(std::int32_t frame) const override;
  void Reserve(std::int32_t frames) override;
  void AppendFrame(std::int32_t frameId, std::span<const engine::Vector3> positions,
                   std::span<const engine::Quaternion> rotations, engine::Vector2 pairValue, bool flag) override;

 private:
  std::size_t Index(std::int32_t frame) const;
  std::shared_ptr<RecordedClip> clip_;
};

}  // namespace appweave
