#pragma once
// A list of drawing commands recorded now and run later, in order, by
// Graphics::ExecuteCommandBuffer (or a render pass). Matrices it sets are GL form and persist in
// the graphics device after it ran, as the engine's do. References to textures, meshes,
// materials and renderers are held until Clear; one destroyed by the time the buffer runs makes
// its command a reported error that draws nothing. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MaterialPropertyBlock.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshTopology.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class Renderer;

class CommandBuffer {
 public:
  CommandBuffer() = default;
  explicit CommandBuffer(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int sizeInCommands() const { return static_cast<int>(commands_.size()); }
  // Drops every command.
  void Clear() { commands_.clear(); }

  // Missing colour: the screen; depth given: a separate depth buffer.
  void SetRenderTarget(Ref<RenderTexture> color);
  void SetRenderTarget(Ref<RenderTexture> color, Ref<RenderTexture> depth);
  void ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth = 1.0f);
  void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection);
  void SetViewport(const Rect& pixelRect);
  // pass -1: every pass of the material.
  void DrawMesh(Ref<Mesh> mesh, const Matrix4x4& matrix, Ref<Material> material, int subMesh = 0, int pass = -1,
                const MaterialPropertyBlock* properties = nullptr);
  // The renderer's mesh (skinned as it stands when the buffer runs) with material.
  void DrawRenderer(Ref<Renderer> renderer, Ref<Material> material, int subMesh = 0, int pass = -1);
  void DrawProcedural(const Matrix4x4& matrix, Ref<Material> material, int pass, MeshTopology topology,
                      int vertexCount, int instanceCount = 1);
  void DrawProceduralIndirect(const Matrix4x4& matrix, Ref<Material> material, int pass, MeshTopology topology,
                              std::shared_ptr<ComputeBuffer> args, int argsOffset = 0);
  // A plain copy (no material) or through material's pass (-1: every pass).
  void Blit(Ref<Texture> source, Ref<RenderTexture> dest);
  void Blit(Ref<Texture> source, Ref<RenderTexture> dest, Ref<Material> material, int pass = -1);
  void SetGlobalTexture(std::string name, Ref<Texture> texture);
  void SetGlobalTexture(int id, Ref<Texture> texture);
  // Any other step, run in order with the rest.
  void Add(std::function<void()> command) { commands_.push_back(std::move(command)); }

  // Runs the commands in order (Graphics::ExecuteCommandBuffer calls it).
  void Execute() const;

 private:
  std::string name_;
  std::vector<std::function<void()>> commands_;
};

}  // namespace engine
