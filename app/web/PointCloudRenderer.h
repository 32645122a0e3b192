// `PointCloudRenderer`: the scenes' point-cloud component. It keeps the newest points in a point
// buffer of 12-byte elements whose capacity is a power of two that only grows, and draws them in
// every camera's render callback as one indirect procedural draw of its material's first pass
// from an argument buffer holding {6, point count, 0, 0}: one draw call for any number of points,
// and a cloud that changes size reallocates only when it outgrows the capacity. Start replaces the
// assigned material by a private copy; Destroy releases both buffers. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "app/core/ViewSceneParts.h"
#include "app/tracking/proto/point_cloud.pb.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/ComputeBuffer.h"

namespace appweave {

class PointCloudRenderer final : public IPointCloudRenderer {
 public:
  static constexpr int kPointStride = 12;  // one Vector3
  // Larger uploads are refused (ArgumentException) before any buffer changes: far beyond the
  // engine's buffer size cap, and the largest power of two an element count can hold.
  static constexpr std::size_t kLargestCapacity = std::size_t{1} << 30;

  void Start() override;
  void OnRenderObject() override;
  // The cloud draws from its buffers (their uploads move the scene revision), its transform and
  // its material: it needs no camera to draw every frame.
  bool RenderObjectStamp(std::uint64_t& stamp) const override;
  void OnDestroy() override;

  // Decodes the message (DecodePointMessage) and uploads its points; a short message is logged
  // as an error and changes nothing.
  void SetPoints(const link::PointCloudFrame& message) override;
  // Grows the point buffer to the smallest power of two that holds the points when it is too
  // small (a new buffer, bound to the material), copies the points to its start and writes the
  // draw arguments.
  void EnsureBufferCapacity(std::span<const engine::Vector3> points) override;
  std::shared_ptr<engine::ComputeBuffer> ArgumentBuffer() const override { return arguments_; }
  // The point buffer; its count is the capacity. Null before the first start or upload.
  std::shared_ptr<engine::ComputeBuffer> PointBuffer() const { return points_; }

 private:
  // New buffers (one point, one set of arguments), bound to the material; earlier ones released.
  void CreateBuffers();
  void BindPointBuffer();

  std::shared_ptr<engine::ComputeBuffer> points_;
  std::shared_ptr<engine::ComputeBuffer> arguments_;
};

}  // namespace appweave
