#pragma once
// What a raster pass declares while it is recorded: its attachments, the textures and renderer
// lists it reads, whether the graph may cull it and whether it may set global shader state, the
// textures it sets as globals after it ran, and its render function. Invalid handles and
// attachment indices other than 0 throw ArgumentException at once.

#include <functional>
#include <utility>

#include "platform/engine/render/pipeline/RenderGraphPass.h"

namespace engine {

class RenderGraph;

class RasterRenderGraphBuilderBase {
 public:
  // Only index 0 (the device draws into one colour target).
  void SetRenderAttachment(TextureHandle texture, int index, AccessFlags flags = AccessFlags::Write);
  void SetRenderAttachmentDepth(TextureHandle texture, AccessFlags flags = AccessFlags::Write);
  void UseTexture(TextureHandle texture, AccessFlags flags = AccessFlags::Read);
  void UseRendererList(RendererListHandle list);
  // On by default: a pass whose results nothing later reads, and that writes no imported texture,
  // is not run.
  void AllowPassCulling(bool value) { pass_.allowCulling = value; }
  void AllowGlobalStateModification(bool value) { pass_.allowGlobalState = value; }
  // After the pass, texture becomes the global shader texture of that property.
  void SetGlobalTextureAfterPass(TextureHandle texture, int propertyId);

 protected:
  RasterRenderGraphBuilderBase(RenderGraph& graph, internal::RenderGraphPass& pass) : graph_(graph), pass_(pass) {}
  RenderGraph& graph_;
  internal::RenderGraphPass& pass_;
};

template <class PassData>
class RasterRenderGraphBuilder final : public RasterRenderGraphBuilderBase {
 public:
  // What runs when the graph reaches the pass; a pass without one is skipped with an error.
  void SetRenderFunc(std::function<void(PassData&, RasterGraphContext&)> func) {
    static_cast<internal::TypedRenderGraphPass<PassData>&>(pass_).renderFunc = std::move(func);
  }

 private:
  friend class RenderGraph;
  RasterRenderGraphBuilder(RenderGraph& graph, internal::RenderGraphPass& pass) : RasterRenderGraphBuilderBase(graph, pass) {}
};

}  // namespace engine
