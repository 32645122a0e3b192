// `RendererCommandBuffer`: the command buffer a view render hands its draw steps. It takes draws
// of scene renderers with a chosen material (the live characters' draw steps) and procedural
// indirect draws (the point cloud's). Made over an engine command buffer, it adds each draw to
// that buffer, which the view executes after the steps ran; made without one, it only records
// the draws (tests). `RecordedCommandBuffer` is the same class (the point cloud's name for it).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/seams/ViewportSeam.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/render/CommandBuffer.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

// One procedural indirect draw as the point-cloud callback adds it.
struct IndirectDraw {
  engine::Matrix4x4 Matrix;
  engine::Ref<engine::Material> Material;
  std::int32_t Pass = -1;
  std::int32_t Topology = 0;  // engine::MeshTopology; 0: triangles
  // {vertices per instance, instance count, first vertex, first instance}, read when drawn.
  std::shared_ptr<engine::ComputeBuffer> Arguments;
  std::int32_t ArgumentOffset = 0;
};

class RendererCommandBuffer : public ICommandBuffer {
 public:
  struct RendererDraw {
    engine::Ref<engine::Renderer> Renderer;
    engine::Ref<engine::Material> Material;
    std::int32_t SubMesh = 0;
    std::int32_t Pass = 0;
  };

  // Records the draws.
  RendererCommandBuffer() = default;
  // Adds the draws to target, which must outlive this object; nothing is recorded.
  explicit RendererCommandBuffer(engine::CommandBuffer& target) : target_(&target) {}

  void DrawRenderer(const engine::Ref<engine::Renderer>& renderer, const engine::Ref<engine::Material>& material,
                    std::int32_t subMesh, std::int32_t pass);
  void DrawProceduralIndirect(const IndirectDraw& draw);

  // What was recorded (without a target).
  std::vector<RendererDraw> RendererDraws;
  std::vector<IndirectDraw> IndirectDraws;

 private:
  engine::CommandBuffer* target_ = nullptr;
};

}  // namespace appweave
