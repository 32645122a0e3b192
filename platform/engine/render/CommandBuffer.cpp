/*
 * Turns each drawing request into a closure that is stored now and run by Execute. Arguments are
 * captured by value, so a command does not depend on the caller's variables, but the objects
 * behind the references are looked at only when it runs. That is why the checks for destroyed
 * objects sit inside the closures. The commands act on the shared graphics device and so see the
 * state that earlier ones left there.
 */
#include "platform/engine/render/CommandBuffer.h"

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// A reference that was set and whose object has since been destroyed.
template <class T>
bool Destroyed(const Ref<T>& ref) {
  // get() still returns the pointer after the object is destroyed, while the bool test fails. A
  // reference that was never set has a null pointer and gives false, so a null target can keep its
  // meaning as the screen.
  return ref.get() != nullptr && !ref;
}

void ReportDestroyed(const std::string& buffer, const char* what) {
  Debug::LogError("CommandBuffer '" + buffer + "': " + what + " was destroyed; command skipped");
}

}  // namespace

void CommandBuffer::SetRenderTarget(Ref<RenderTexture> color) { SetRenderTarget(std::move(color), {}); }

void CommandBuffer::SetRenderTarget(Ref<RenderTexture> color, Ref<RenderTexture> depth) {
  // The name is copied instead of capturing this, so commands stay valid if the buffer is copied
  // or moved. A later SetName does not change the name these commands report.
  Add([color, depth, name = name_] {
    if (Destroyed(color) || Destroyed(depth)) return ReportDestroyed(name, "a render target");
    Graphics::SetRenderTarget(color, depth);
  });
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth) {
  Add([=] { GraphicsDevice::Get().Clear(clearDepth, clearColor, backgroundColor, depth); });
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  Add([view, projection] { GraphicsDevice::Get().SetViewProjection(view, projection); });
}

void CommandBuffer::SetViewport(const Rect& pixelRect) {
  Add([pixelRect] { GraphicsDevice::Get().SetViewport(pixelRect); });
}

void CommandBuffer::DrawMesh(Ref<Mesh> mesh, const Matrix4x4& matrix, Ref<Material> material, int subMesh, int pass,
                             const MaterialPropertyBlock* properties) {
  std::optional<MaterialPropertyBlock> block;
  // Copied at recording time, because the caller may change or destroy its block before the buffer
  // runs.
  if (properties != nullptr) block = *properties;
  Add([mesh, matrix, material, subMesh, pass, block, name = name_] {
    // Null has no meaning of its own here, so a reference that was never set is skipped and
    // reported as well.
    if (!mesh || !material) return ReportDestroyed(name, "the mesh or material");
    GraphicsDevice::Get().DrawMesh(*mesh, subMesh, matrix, *material, pass, block ? &*block : nullptr);
  });
}

void CommandBuffer::DrawRenderer(Ref<Renderer> renderer, Ref<Material> material, int subMesh, int pass) {
  Add([renderer, material, subMesh, pass, name = name_] {
    if (!renderer || !material) return ReportDestroyed(name, "the renderer or material");
    GraphicsDevice& device = GraphicsDevice::Get();
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer.get())) {
      // UpdateSkinning must run before the skinned vertices and normals are read below. If it
      // fails, or there is no mesh, the command draws nothing and reports nothing.
      if (!skinned->sharedMesh() || !skinned->UpdateSkinning()) return;
      const Mesh& mesh = *skinned->sharedMesh();
      // The index is used directly on the mesh below, so it must name one sub-mesh; -1 draws
      // nothing for a skinned renderer.
      if (subMesh < 0 || subMesh >= mesh.subMeshCount()) return;
      const MeshStreams streams{skinned->skinnedVertices(), skinned->skinnedNormals(), mesh.uv(), mesh.colors32()};
      // The identity matrix means the skinned vertices are taken as already placed in the world;
      // the renderer's transform is not applied again.
      device.DrawStreams(streams, mesh.GetIndices(subMesh), ToPrimitiveKind(mesh.GetTopology(subMesh)), Matrix4x4::identity, *material,
                         pass, renderer->propertyBlock());
      return;
    }
    const Ref<MeshFilter> filter = renderer->gameObject()->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return;
    // The matrix and property block are read when the command runs, so changes made after
    // recording show.
    device.DrawMesh(*filter->sharedMesh(), subMesh, renderer->transform()->localToWorldMatrix(), *material, pass,
                    renderer->propertyBlock());
  });
}

void CommandBuffer::DrawProcedural(const Matrix4x4& matrix, Ref<Material> material, int pass, MeshTopology topology,
                                   int vertexCount, int instanceCount) {
  Add([=, name = name_] {
    if (!material) return ReportDestroyed(name, "the material");
    Graphics::DrawProcedural(*material, pass, matrix, topology, vertexCount, instanceCount);
  });
}

void CommandBuffer::DrawProceduralIndirect(const Matrix4x4& matrix, Ref<Material> material, int pass,
                                           MeshTopology topology, std::shared_ptr<ComputeBuffer> args, int argsOffset) {
  Add([=, name = name_] {
    // Only a null pointer is caught here; a buffer that was released but is still held passes this
    // test.
    if (!material || !args) return ReportDestroyed(name, "the material or argument buffer");
    Graphics::DrawProceduralIndirect(*material, pass, matrix, topology, *args, argsOffset);
  });
}

void CommandBuffer::Blit(Ref<Texture> source, Ref<RenderTexture> dest) {
  Add([source, dest, name = name_] {
    if (Destroyed(source) || Destroyed(dest)) return ReportDestroyed(name, "a blit texture");
    Graphics::Blit(source, dest);
  });
}

void CommandBuffer::Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> material, int pass) {
  Add([source, dest, material, pass, name = name_] {
    if (Destroyed(source) || Destroyed(dest) || !material) return ReportDestroyed(name, "a blit texture or material");
    Graphics::Blit(source, dest, *material, pass);
  });
}

void CommandBuffer::SetGlobalTexture(std::string name, Ref<Texture> texture) {
  Add([name = std::move(name), texture] { Shader::SetGlobalTexture(name, texture); });
}

// The id becomes a name at recording time, not when the command runs.
void CommandBuffer::SetGlobalTexture(int id, Ref<Texture> texture) { SetGlobalTexture(Shader::PropertyName(id), std::move(texture)); }

void CommandBuffer::Execute() const {
  // The list is left in place, so the buffer can run again. A command must not add to or clear
  // this same buffer, which would invalidate the loop, and an exception from one ends the run.
  for (const auto& command : commands_) command();
}

}  // namespace engine
