#pragma once
// Where render-pipeline handles come from. Alloc wraps a texture (the handle never destroys it),
// or makes a new render texture of a size, a descriptor, or a scale of the reference size (the
// handle owns it). The reference size is the largest size set since the last reset, as the
// engine's: SetReferenceSize only grows it, ResetReferenceSize sets it; whenever it changes, every
// scaled handle gets a new texture of max(1, RoundToInt(scale × size)) per side (the old one is
// destroyed). It starts at 1 × 1. Main thread only.

#include <memory>
#include <string>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/RenderTextureDescriptor.h"

namespace engine {

class RTHandles {
 public:
  RTHandles() = delete;

  // Wraps texture (missing gives a handle on nothing): as the render texture, or as an external
  // texture.
  static std::shared_ptr<RTHandle> Alloc(const Ref<RenderTexture>& texture);
  static std::shared_ptr<RTHandle> Alloc(const Ref<Texture>& texture);
  // A new render texture (sizes 1..16,384, depth bits 0, 16, 24 or 32; otherwise
  // ArgumentException), its buffers made.
  static std::shared_ptr<RTHandle> Alloc(int width, int height, int depthBufferBits = 0,
                                         RenderTextureFormat colorFormat = RenderTextureFormat::Default,
                                         FilterMode filterMode = FilterMode::Point,
                                         TextureWrapMode wrapMode = TextureWrapMode::Repeat, std::string name = "");
  static std::shared_ptr<RTHandle> Alloc(const RenderTextureDescriptor& descriptor,
                                         FilterMode filterMode = FilterMode::Point,
                                         TextureWrapMode wrapMode = TextureWrapMode::Repeat, std::string name = "");
  // A new render texture scaleFactor × the reference size, following it.
  static std::shared_ptr<RTHandle> Alloc(Vector2 scaleFactor, int depthBufferBits = 0,
                                         RenderTextureFormat colorFormat = RenderTextureFormat::Default,
                                         FilterMode filterMode = FilterMode::Point,
                                         TextureWrapMode wrapMode = TextureWrapMode::Repeat, std::string name = "");
  // RTHandle::Release of handle (null is ignored).
  static void Release(const std::shared_ptr<RTHandle>& handle);

  static void SetReferenceSize(int width, int height);
  static void ResetReferenceSize(int width, int height);
  static Vector2Int maxSize();
};

}  // namespace engine
