#pragma once
// What a render texture is made with: size, colour format, depth-buffer bits and samples. Plain
// value type.

#include "platform/engine/render/TextureFormat.h"

namespace engine {

struct RenderTextureDescriptor {
  RenderTextureDescriptor() = default;
  RenderTextureDescriptor(int widthPixels, int heightPixels, RenderTextureFormat format = RenderTextureFormat::Default,
                          int depthBits = 0)
      : width(widthPixels), height(heightPixels), colorFormat(format), depthBufferBits(depthBits) {}

  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::Default;
  int depthBufferBits = 0;
  int msaaSamples = 1;
};

}  // namespace engine
