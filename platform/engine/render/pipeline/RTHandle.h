#pragma once
// A render-pipeline handle on a texture: either a render texture (rt) or another texture it
// wraps (externalTexture). Handles come from RTHandles: a handle that allocated its render
// texture owns it and Release destroys it; a handle that wraps a texture given to it never
// destroys that texture. A scaled handle's texture follows the RTHandles reference size. Shared
// by reference (std::shared_ptr), as the engine's handles are objects. Main thread only.

#include <memory>
#include <string>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/Texture.h"

namespace engine {

class RTHandle {
 public:
  RTHandle(const RTHandle&) = delete;
  RTHandle& operator=(const RTHandle&) = delete;

  // The render texture (missing when the handle wraps another texture, or once released).
  const Ref<RenderTexture>& rt() const { return rt_; }
  // The wrapped texture that is not a render texture handed over as one (missing otherwise).
  const Ref<Texture>& externalTexture() const { return external_; }
  // rt, else the external texture: what drawing samples (missing once released).
  Ref<Texture> texture() const;
  const std::string& name() const { return name_; }
  bool useScaling() const { return useScaling_; }
  Vector2 scaleFactor() const { return scaleFactor_; }
  // Size in pixels of the texture (0 × 0 when there is none).
  Vector2Int referenceSize() const;

  // Destroys the render texture the handle allocated (a wrapped texture is left alone) and
  // empties the handle. Safe to call again.
  void Release();

 private:
  friend class RTHandles;
  friend class RTHandleAllocation;
  friend class RenderGraph;  // points its handles of pooled textures at each frame's texture
  RTHandle() = default;

  Ref<RenderTexture> rt_;
  Ref<Texture> external_;
  std::string name_;
  bool owned_ = false;
  bool useScaling_ = false;
  Vector2 scaleFactor_{1.0f, 1.0f};
  // What an owned texture is made with (kept to make it again at another size).
  int depthBits_ = 0;
  RenderTextureFormat format_ = RenderTextureFormat::Default;
  FilterMode filter_ = FilterMode::Point;
  TextureWrapMode wrap_ = TextureWrapMode::Repeat;
};

}  // namespace engine
