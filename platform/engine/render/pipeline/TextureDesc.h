#pragma once
// What the render graph makes a texture of the frame with: a render texture's size, format,
// depth bits and samples, and whether it is cleared (to clearColor, depth 1) before its first
// use, how it is sampled, and its name. Plain value type.

#include <string>

#include "platform/engine/math/Color.h"
#include "platform/engine/render/TextureFormat.h"
#include "platform/engine/render/pipeline/RenderTextureDescriptor.h"

namespace engine {

struct TextureDesc {
  TextureDesc() = default;
  TextureDesc(int widthPixels, int heightPixels) : width(widthPixels), height(heightPixels) {}
  explicit TextureDesc(const RenderTextureDescriptor& d)
      : width(d.width), height(d.height), colorFormat(d.colorFormat), depthBufferBits(d.depthBufferBits), msaaSamples(d.msaaSamples) {}

  int width = 0;
  int height = 0;
  RenderTextureFormat colorFormat = RenderTextureFormat::Default;
  int depthBufferBits = 0;
  int msaaSamples = 1;
  bool clearBuffer = true;
  Color clearColor{0.0f, 0.0f, 0.0f, 0.0f};
  FilterMode filterMode = FilterMode::Point;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  std::string name;
};

}  // namespace engine
