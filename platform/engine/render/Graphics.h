#pragma once
// Drawing outside the camera loop: render targets (with a separate depth buffer when wanted),
// meshes with the current material pass, copies between textures (Blit), procedural and
// indirect draws, and command buffers. Everything draws at once into the graphics device's
// current target (GraphicsDevice.h). Main thread only.

#include <cstdint>
#include <memory>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshTopology.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class CommandBuffer;

class Graphics {
 public:
  Graphics() = delete;

  // Missing colour: the screen. Also makes colour the active render texture.
  static void SetRenderTarget(const Ref<RenderTexture>& color);
  static void SetRenderTarget(const Ref<RenderTexture>& color, const Ref<RenderTexture>& depth);

  // Draws mesh (every sub-mesh, or one) with the current material pass, the device's view and
  // projection and matrix as the model matrix.
  static void DrawMeshNow(const Mesh& mesh, const Matrix4x4& matrix, int subMesh = -1);
  static void DrawMeshNow(const Mesh& mesh, Vector3 position, Quaternion rotation, int subMesh = -1);

  // Copies source to dest (missing: the screen): a plain scaled copy, or through material's pass
  // (-1: every pass). The device's matrices are kept; the active render texture becomes dest.
  static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest);
  static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Material& material, int pass = -1);
  static void Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Vector2 scale, Vector2 offset);

  // vertexCount × instanceCount vertices with only ids, drawn with the current material pass.
  static void DrawProceduralNow(MeshTopology topology, int vertexCount, int instanceCount = 1);
  // Reads {vertices per instance, instances, first vertex, first instance} (four uint32) from
  // args at byte offset argsOffset. An offset that does not leave 16 bytes is logged and nothing
  // is drawn; counts over the cap throw ArgumentException.
  static void DrawProceduralIndirectNow(MeshTopology topology, const ComputeBuffer& args, int argsOffset = 0);
  // The same with a given material pass and model matrix.
  static void DrawProcedural(const Material& material, int pass, const Matrix4x4& matrix, MeshTopology topology,
                             int vertexCount, int instanceCount = 1);
  static void DrawProceduralIndirect(const Material& material, int pass, const Matrix4x4& matrix,
                                     MeshTopology topology, const ComputeBuffer& args, int argsOffset = 0);

  // Runs the buffer's commands now, in order.
  static void ExecuteCommandBuffer(const CommandBuffer& buffer);
};

// Frees what nothing uses: the temporary render textures not handed out.
void UnloadUnusedAssets();

}  // namespace engine
