/*
 * Draws a texture over the current viewport in two ways: a plain copy handed to the device, or a
 * quad drawn with a caller's material. Both first resolve the handle through SourceOf and stop if
 * it is empty. The command buffer argument is unused; the work goes straight to the shared
 * GraphicsDevice.
 */
#include "platform/engine/render/pipeline/Blitter.h"

#include <string>

#include "platform/engine/base/Debug.h"
#include "platform/engine/render/GraphicsDevice.h"

namespace engine {

namespace {

// The viewport-filling quad, clockwise as seen (front-facing), drawn with identity matrices.
void DrawQuad(Vector4 scaleBias, const Material& material, int pass) {
  GraphicsDevice& device = GraphicsDevice::Get();
  // Saved because the quad replaces the device's matrices, which later draws still need; they are
  // put back after the draw.
  const Matrix4x4 view = device.view();
  const Matrix4x4 projection = device.projection();
  device.SetViewProjection(Matrix4x4::identity, Matrix4x4::identity);
  ShaderVertex quad[4];
  const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    // Maps corners from 0..1 to -1..1, which under identity matrices spans the viewport.
    quad[i].position = Vector3(corners[i].x * 2.0f - 1.0f, corners[i].y * 2.0f - 1.0f, 0.0f);
    // A scaleBias of (0.5, 1, 0.5, 0) runs u from 0.5 to 1, showing the right half of the source.
    quad[i].uv = Vector2(corners[i].x * scaleBias.x + scaleBias.z, corners[i].y * scaleBias.y + scaleBias.w);
  }
  device.DrawImmediate(quad, PrimitiveKind::Quads, Matrix4x4::identity, material, pass);
  device.SetViewProjection(view, projection);
}

Ref<Texture> SourceOf(const RTHandle& source) {
  Ref<Texture> texture = source.texture();
  if (!texture) Debug::LogError("Blitter.BlitTexture: the handle '" + source.name() + "' holds no texture; nothing drawn");
  return texture;
}

}  // namespace

void Blitter::BlitTexture(RasterCommandBuffer&, const RTHandle& source, Vector4 scaleBias, float, bool bilinear) {
  const Ref<Texture> texture = SourceOf(source);
  if (!texture) return;
  GraphicsDevice::Get().CopyToViewport(texture, Vector2(scaleBias.x, scaleBias.y), Vector2(scaleBias.z, scaleBias.w),
                                       bilinear ? FilterMode::Bilinear : FilterMode::Point);
}

void Blitter::BlitTexture(RasterCommandBuffer&, const RTHandle& source, Vector4 scaleBias, Material& material, int pass) {
  const Ref<Texture> texture = SourceOf(source);
  if (!texture) return;
  // These settings stay on the caller's material after the draw.
  material.SetTexture("_BlitTexture", texture);
  material.SetTexture("_MainTex", texture);
  material.SetVector("_BlitScaleBias", scaleBias);
  DrawQuad(scaleBias, material, pass);
}

}  // namespace engine
