// `RendererCommandBuffer`: a command buffer of the view rendering that records draws of scene
// renderers with a chosen material (the live characters' draw steps). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/seams/ViewportSeam.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class RendererCommandBuffer : public ICommandBuffer {
 public:
  struct RendererDraw {
    engine::Ref<engine::Renderer> Renderer;
    engine::Ref<engine::Material> Material;
    std::int32_t SubMesh = 0;
    std::int32_t Pass = 0;
  };

  void DrawRenderer(const engine::Ref<engine::Renderer>& renderer, const engine::Ref<engine::Material>& material,
                    std::int32_t subMesh, std::int32_t pass) {
    Draws.push_back({renderer, material, subMesh, pass});
  }

  std::vector<RendererDraw> Draws;
};

}  // namespace appweave
