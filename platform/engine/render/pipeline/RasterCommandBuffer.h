#pragma once
// What a raster pass of the render graph draws with. Its commands run at once, in order, into the
// pass's attachments (the graph runs render functions in order, so this is the order a recorded
// buffer would run in). Setting global shader state needs a pass that allowed it
// (AllowGlobalStateModification), and drawing a renderer list one the pass declared
// (UseRendererList); otherwise InvalidOperationException, as the engine's graph checks.
// Main thread only.

#include <string_view>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshTopology.h"
#include "platform/engine/render/pipeline/RendererList.h"

namespace engine {

class RenderGraph;
class RTHandle;

class RasterCommandBuffer {
 public:
  RasterCommandBuffer(const RasterCommandBuffer&) = delete;
  RasterCommandBuffer& operator=(const RasterCommandBuffer&) = delete;

  // Pixel rectangle of the colour attachment later draws cover.
  void SetViewport(const Rect& pixelRect);
  // Clears inside the viewport.
  void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f);
  void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
  // Draws the list's renderers with its camera's matrices and lighting (see RenderGraph.h).
  void DrawRendererList(const RendererListHandle& list);
  // pass -1: every enabled pass of the material.
  void DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material, int subMesh = 0,
                int pass = -1);
  void DrawProcedural(const Matrix4x4& matrix, const Ref<Material>& material, int pass, MeshTopology topology,
                      int vertexCount, int instanceCount = 1);

  void SetGlobalTexture(int nameId, const RTHandle& texture);
  void SetGlobalTexture(std::string_view name, const RTHandle& texture);
  void SetGlobalFloat(int nameId, float value);
  void SetGlobalColor(int nameId, Color value);

 private:
  friend class RenderGraph;
  RasterCommandBuffer(RenderGraph& graph, int pass) : graph_(graph), pass_(pass) {}
  void CheckGlobalState(const char* call) const;

  RenderGraph& graph_;
  int pass_;
};

// What a raster pass's render function gets.
struct RasterGraphContext {
  RasterCommandBuffer& cmd;
};

}  // namespace engine
