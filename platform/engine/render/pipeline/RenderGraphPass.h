#pragma once
// One raster pass as the render graph records it: what its builder declared, its data and its
// render function. The graph's own record; passes are written through RasterRenderGraphBuilder.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/render/pipeline/RasterCommandBuffer.h"
#include "platform/engine/render/pipeline/RendererList.h"
#include "platform/engine/render/pipeline/TextureHandle.h"

namespace engine::internal {

struct RenderGraphPass {
  virtual ~RenderGraphPass() = default;
  virtual bool hasRenderFunc() const = 0;
  virtual void Run(RasterGraphContext& context) = 0;
  // Back to a new pass's state (data and render function too), keeping the buffers for reuse.
  virtual void Recycle() {
    color = depth = TextureHandle();
    colorAccess = depthAccess = AccessFlags::None;
    textures.clear();
    rendererLists.clear();
    globalsAfter.clear();
    allowCulling = true;
    allowGlobalState = false;
    culled = false;
  }

  std::string name;
  TextureHandle color;  // colour attachment 0 (the device has one colour target)
  AccessFlags colorAccess = AccessFlags::None;
  TextureHandle depth;
  AccessFlags depthAccess = AccessFlags::None;
  std::vector<std::pair<TextureHandle, AccessFlags>> textures;
  std::vector<RendererListHandle> rendererLists;
  std::vector<std::pair<TextureHandle, int>> globalsAfter;
  bool allowCulling = true;
  bool allowGlobalState = false;
  bool culled = false;
};

template <class PassData>
struct TypedRenderGraphPass final : RenderGraphPass {
  bool hasRenderFunc() const override { return static_cast<bool>(renderFunc); }
  void Run(RasterGraphContext& context) override { renderFunc(data, context); }
  void Recycle() override {
    RenderGraphPass::Recycle();
    data = PassData{};
    renderFunc = nullptr;
  }

  PassData data{};
  std::function<void(PassData&, RasterGraphContext&)> renderFunc;
};

}  // namespace engine::internal
