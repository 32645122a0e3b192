/*
 * Passes each draw on to the target buffer, or stores it when there is none. Recorded draws go
 * into two separate lists, so the order between renderer draws and indirect draws is not kept.
 */
#include "app/core/RendererCommandBuffer.h"

#include "platform/engine/render/MeshTopology.h"

namespace appweave {

void RendererCommandBuffer::DrawRenderer(const engine::Ref<engine::Renderer>& renderer,
                                         const engine::Ref<engine::Material>& material, std::int32_t subMesh,
                                         std::int32_t pass) {
  if (target_ == nullptr) {
    RendererDraws.push_back({renderer, material, subMesh, pass});
    return;
  }
  target_->DrawRenderer(renderer, material, subMesh, pass);
}

void RendererCommandBuffer::DrawProceduralIndirect(const IndirectDraw& draw) {
  if (target_ == nullptr) {
    IndirectDraws.push_back(draw);
    return;
  }
  // Topology travels as a plain integer and becomes the engine's enum only here.
  target_->DrawProceduralIndirect(draw.Matrix, draw.Material, draw.Pass,
                                  static_cast<engine::MeshTopology>(draw.Topology), draw.Arguments,
                                  draw.ArgumentOffset);
}

}  // namespace appweave
