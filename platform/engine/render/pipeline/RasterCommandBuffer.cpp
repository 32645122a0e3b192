/*
 * Passes the drawing commands of a raster pass on to the graphics device, and global shader values
 * on to Shader. Each setter of a global first asks the graph's pass whether it allows that, and
 * renderer lists go back to the graph, which holds them and checks their declaration. A missing
 * mesh or material is logged and skipped, while a breach of the pass's declarations throws.
 */
#include "platform/engine/render/pipeline/RasterCommandBuffer.h"

#include <string>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/pipeline/RenderGraph.h"

namespace engine {

// The pass is looked up by index in the graph's list for the current frame, so a command buffer
// must not be used after its pass has run.
void RasterCommandBuffer::CheckGlobalState(const char* call) const {
  const internal::RenderGraphPass& p = *graph_.passes_[static_cast<size_t>(pass_)];
  if (!p.allowGlobalState) {
    throw InvalidOperationException(std::string("RasterCommandBuffer.") + call + ": the pass '" + p.name +
                                    "' does not allow global state modification");
  }
}

void RasterCommandBuffer::SetViewport(const Rect& pixelRect) { GraphicsDevice::Get().SetViewport(pixelRect); }

void RasterCommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth) {
  GraphicsDevice::Get().Clear(clearDepth, clearColor, backgroundColor, depth);
}

void RasterCommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  GraphicsDevice::Get().SetViewProjection(view, projection);
}

void RasterCommandBuffer::DrawRendererList(const RendererListHandle& list) { graph_.DrawRendererList(pass_, list); }

void RasterCommandBuffer::DrawMesh(const Ref<Mesh>& mesh, const Matrix4x4& matrix, const Ref<Material>& material,
                                   int subMesh, int pass) {
  // Logged rather than thrown, so the render function goes on with its remaining commands.
  if (!mesh || !material) {
    Debug::LogError("RasterCommandBuffer.DrawMesh: the mesh or material is missing; nothing drawn");
    return;
  }
  GraphicsDevice::Get().DrawMesh(*mesh, subMesh, matrix, *material, pass);
}

void RasterCommandBuffer::DrawProcedural(const Matrix4x4& matrix, const Ref<Material>& material, int pass,
                                         MeshTopology topology, int vertexCount, int instanceCount) {
  if (!material) {
    Debug::LogError("RasterCommandBuffer.DrawProcedural: the material is missing; nothing drawn");
    return;
  }
  Graphics::DrawProcedural(*material, pass, matrix, topology, vertexCount, instanceCount);
}

void RasterCommandBuffer::SetGlobalTexture(int nameId, const RTHandle& texture) {
  // Checked before Shader is touched, so a refused call changes no global. RenderGraph::Execute
  // catches the exception, which ends this render function but not the frame.
  CheckGlobalState("SetGlobalTexture");
  Shader::SetGlobalTexture(nameId, texture.texture());
}

void RasterCommandBuffer::SetGlobalTexture(std::string_view name, const RTHandle& texture) {
  CheckGlobalState("SetGlobalTexture");
  Shader::SetGlobalTexture(name, texture.texture());
}

void RasterCommandBuffer::SetGlobalFloat(int nameId, float value) {
  CheckGlobalState("SetGlobalFloat");
  // The id is turned back into the property's name, as the setter called here is given a name.
  Shader::SetGlobalFloat(Shader::PropertyName(nameId), value);
}

void RasterCommandBuffer::SetGlobalColor(int nameId, Color value) {
  CheckGlobalState("SetGlobalColor");
  Shader::SetGlobalColor(Shader::PropertyName(nameId), value);
}

}  // namespace engine
