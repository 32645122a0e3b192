/*
 * Draws a point cloud with one indirect draw whose instance count is the number of points.
 * SetPoints decodes a message and uploads it through EnsureBufferCapacity, which grows the point
 * buffer when needed and rewrites the draw arguments; OnRenderObject then draws from those
 * buffers. The material must be bound again whenever the point buffer is replaced.
 */
#include "app/web/PointCloudRenderer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/TransformUtil.h"
#include "app/web/PointMessageDecoder.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/InputStamp.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshTopology.h"

namespace appweave {
namespace {

constexpr std::uint32_t kVerticesPerPoint = 6;
constexpr int kArgumentBytes = 16;

void Release(const std::shared_ptr<engine::ComputeBuffer>& buffer) {
  if (buffer) buffer->Release();
}

}  // namespace

void PointCloudRenderer::Start() {
  // The copy comes before CreateBuffers, so the buffer binding and later matrix writes go to this
  // component's own material.
  if (Material) Material = engine::Material::CreateCopy(*Material);
  CreateBuffers();
  // An empty upload writes an instance count of zero, so the arguments are defined before the
  // first draw.
  EnsureBufferCapacity({});
}

void PointCloudRenderer::OnRenderObject() {
  if (!Material || !arguments_) return;
  Material->SetMatrix(kObjectToWorldProperty, TransformUtil::WorldTrsMatrix(transform(), false));
  if (!Material->SetPass(0)) return;
  engine::Graphics::DrawProceduralIndirectNow(engine::MeshTopology::Triangles, *arguments_, 0);
}

bool PointCloudRenderer::RenderObjectStamp(std::uint64_t& stamp) const {
  stamp = engine::InputStamp()
              .Add(static_cast<const void*>(Material.get()))
              .Add(static_cast<const void*>(points_.get()))
              .Add(static_cast<const void*>(arguments_.get()))
              .value();
  return true;
}

void PointCloudRenderer::OnDestroy() {
  Release(points_);
  Release(arguments_);
}

void PointCloudRenderer::SetPoints(const link::PointCloudFrame& message) {
  // Decoding finishes before any buffer is touched, so a refused message cannot leave a
  // half-written cloud.
  const std::optional<std::vector<engine::Vector3>> points = DecodePointMessage(message);
  if (!points) {
    engine::Debug::LogError("Point message refused: " + std::to_string(message.point_count()) +
                            " points announced in " + std::to_string(message.packed_data().size()) +
                            " bytes; the previous points stay");
    return;
  }
  EnsureBufferCapacity(*points);
}

void PointCloudRenderer::EnsureBufferCapacity(std::span<const engine::Vector3> points) {
  // An upload before the component started (its object still inactive) still has buffers to go to.
  if (!points_ || !arguments_) CreateBuffers();
  const std::size_t count = points.size();
  if (static_cast<std::size_t>(points_->count()) < count) {
    // Checked before the cast to int below.
    if (count > kLargestCapacity) {
      throw engine::ArgumentException("PointCloudRenderer: " + std::to_string(count) + " points do not fit a buffer");
    }
    // The new buffer is made before the old one goes, so a size the engine refuses leaves the
    // current points on screen.
    auto grown = engine::ComputeBuffer::Create(static_cast<int>(std::bit_ceil(count)), kPointStride);
    points_->Release();
    points_ = std::move(grown);
    // The material still refers to the released buffer until this call.
    BindPointBuffer();
  }
  // With no points the old contents stay in the buffer, but the zero count below keeps them from
  // being drawn.
  if (count > 0) points_->SetData(points);
  // Vertices per instance, instances, first vertex, first instance: 1000 points give {6, 1000, 0,
  // 0}, two triangles per point. The four 32-bit values fill kArgumentBytes exactly.
  const std::array<std::uint32_t, 4> arguments{kVerticesPerPoint, static_cast<std::uint32_t>(count), 0u, 0u};
  arguments_->SetData(std::span<const std::uint32_t>(arguments));
}

void PointCloudRenderer::CreateBuffers() {
  Release(points_);
  Release(arguments_);
  points_ = engine::ComputeBuffer::Create(1, kPointStride);
  arguments_ = engine::ComputeBuffer::Create(1, kArgumentBytes, engine::ComputeBufferType::IndirectArguments);
  BindPointBuffer();
}

void PointCloudRenderer::BindPointBuffer() {
  if (Material) Material->SetBuffer(kPointBufferProperty, points_);
}

}  // namespace appweave
