#pragma once
// Copies a texture into the viewport of a raster pass's colour attachment, as a quad over the
// whole viewport whose texture coordinates are position (0..1) × (scaleBias.x, scaleBias.y) +
// (scaleBias.z, scaleBias.w), so (-1, 1, 1, 0) mirrors left to right. The plain copy samples with
// point or bilinear filtering and clamping whatever the texture's own settings, and leaves depth
// alone (GraphicsDevice::CopyToViewport); the material form draws one pass of a material over the
// viewport with the texture as its "_BlitTexture" and "_MainTex" (and the vector
// "_BlitScaleBias"). The device's matrices are kept. The mip level is ignored (textures have one
// level). A handle holding no texture is logged and nothing is drawn. Main thread only.

#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/RasterCommandBuffer.h"

namespace engine {

class Blitter {
 public:
  Blitter() = delete;

  static void BlitTexture(RasterCommandBuffer& cmd, const RTHandle& source, Vector4 scaleBias, float mipLevel,
                          bool bilinear);
  static void BlitTexture(RasterCommandBuffer& cmd, const RTHandle& source, Vector4 scaleBias, Material& material,
                          int pass);
};

}  // namespace engine
