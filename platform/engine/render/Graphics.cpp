/*
 * Forwards the static drawing calls to the single GraphicsDevice. Target changes, mesh draws and
 * blits report to GL::LogCall before GL::drawingEnabled is tested, so they are logged even with
 * drawing off. The "Now" draws take material and pass from the device's current pass, which
 * callers set beforehand. Target changes and blits also set RenderTexture's active texture,
 * keeping it in step with the device's colour target.
 */
#include "platform/engine/render/Graphics.h"

#include "platform/engine/base/Debug.h"
#include "platform/engine/render/CommandBuffer.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/GraphicsDevice.h"

namespace engine {

namespace {

// Writes the pass index through its argument. With no current material, or one since destroyed, it
// gives pass 0 of the immediate material, whatever pass the device still holds.
const Material& CurrentMaterial(int& pass) {
  const GraphicsDevice& d = GraphicsDevice::Get();
  if (d.currentMaterial()) {
    pass = d.currentPass();
    return *d.currentMaterial();
  }
  pass = 0;
  return *GraphicsDevice::ImmediateMaterial();
}

void BlitWith(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Material* material, int pass, Vector2 scale,
              Vector2 offset) {
  GL::LogCall({GLCall::Kind::RenderTarget, 0, {}, {}, {}, dest ? dest->name() : std::string()});
  if (!GL::drawingEnabled()) return;
  // A null pointer means the screen, while a non-null pointer whose Ref tests false is a destroyed
  // texture. Returning here leaves the device's target and the active texture as they were.
  if (dest.get() != nullptr && !dest) {
    Debug::LogError("Graphics.Blit: the destination texture was destroyed");
    return;
  }
  GraphicsDevice::Get().Blit(source, dest, material, pass, scale, offset);
  RenderTexture::SetActive(dest);
}

}  // namespace

void Graphics::SetRenderTarget(const Ref<RenderTexture>& color) { SetRenderTarget(color, {}); }

void Graphics::SetRenderTarget(const Ref<RenderTexture>& color, const Ref<RenderTexture>& depth) {
  // The test is on the pointer, not on the Ref, so a destroyed texture is still logged by name.
  GL::LogCall({GLCall::Kind::RenderTarget, 0, {}, {}, {}, color.get() != nullptr ? color.get()->name() : std::string()});
  RenderTexture::SetActive(color);
  // Comes last, so the device ends with exactly this colour and depth pair.
  GraphicsDevice::Get().SetRenderTarget(color, depth);
}

void Graphics::DrawMeshNow(const Mesh& mesh, const Matrix4x4& matrix, int subMesh) {
  GL::LogCall({GLCall::Kind::DrawMeshNow, subMesh, {}, {}, matrix, mesh.name()});
  if (!GL::drawingEnabled()) return;
  int pass = 0;
  const Material& material = CurrentMaterial(pass);
  GraphicsDevice::Get().DrawMesh(mesh, subMesh, matrix, material, pass);
}

void Graphics::DrawMeshNow(const Mesh& mesh, Vector3 position, Quaternion rotation, int subMesh) {
  DrawMeshNow(mesh, Matrix4x4::TRS(position, rotation, Vector3::one), subMesh);
}

void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest) {
  BlitWith(source, dest, nullptr, 0, {1.0f, 1.0f}, {0.0f, 0.0f});
}

void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Material& material, int pass) {
  BlitWith(source, dest, &material, pass, {1.0f, 1.0f}, {0.0f, 0.0f});
}

void Graphics::Blit(const Ref<Texture>& source, const Ref<RenderTexture>& dest, Vector2 scale, Vector2 offset) {
  BlitWith(source, dest, nullptr, 0, scale, offset);
}

void Graphics::DrawProceduralNow(MeshTopology topology, int vertexCount, int instanceCount) {
  int pass = 0;
  const Material& material = CurrentMaterial(pass);
  DrawProcedural(material, pass, Matrix4x4::identity, topology, vertexCount, instanceCount);
}

void Graphics::DrawProceduralIndirectNow(MeshTopology topology, const ComputeBuffer& args, int argsOffset) {
  int pass = 0;
  const Material& material = CurrentMaterial(pass);
  DrawProceduralIndirect(material, pass, Matrix4x4::identity, topology, args, argsOffset);
}

void Graphics::DrawProcedural(const Material& material, int pass, const Matrix4x4& matrix, MeshTopology topology,
                              int vertexCount, int instanceCount) {
  if (!GL::drawingEnabled()) return;
  GraphicsDevice::Get().DrawProcedural(ToPrimitiveKind(topology), matrix, material, pass, vertexCount, instanceCount);
}

void Graphics::DrawProceduralIndirect(const Material& material, int pass, const Matrix4x4& matrix,
                                      MeshTopology topology, const ComputeBuffer& args, int argsOffset) {
  const auto bytes = args.bytes();
  // The sum is taken in 64 bits so that an offset near the int limit cannot wrap. With a 32-byte
  // buffer, offset 16 passes (16 + 16 = 32) and offset 20 is refused.
  if (!args.IsValid() || argsOffset < 0 || argsOffset % 4 != 0 ||
      static_cast<int64_t>(argsOffset) + 16 > static_cast<int64_t>(bytes.size())) {
    Debug::LogError("Graphics.DrawProceduralIndirect: the argument buffer holds no four values at offset " +
                    std::to_string(argsOffset));
    return;
  }
  // Read counts in uint32 elements, so byte offset 8 becomes element 2. Widening to int64 keeps a
  // count such as 4294967295 positive until the device checks it against its cap.
  const int64_t first = argsOffset / 4;
  const auto vertices = static_cast<int64_t>(args.Read<uint32_t>(first));
  const auto instances = static_cast<int64_t>(args.Read<uint32_t>(first + 1));
  // Tested after the arguments, so a bad offset is logged even with drawing off.
  if (!GL::drawingEnabled()) return;
  GraphicsDevice::Get().DrawProcedural(ToPrimitiveKind(topology), matrix, material, pass, vertices, instances);
}

void Graphics::ExecuteCommandBuffer(const CommandBuffer& buffer) { buffer.Execute(); }

void UnloadUnusedAssets() { RenderTexture::ReleaseUnusedTemporaries(); }

}  // namespace engine
