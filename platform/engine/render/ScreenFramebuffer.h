#pragma once
// The screen: a render texture of Screen's size that cameras without a target texture, and
// drawing with no render target set, draw into (a window shows it under the UI panels). It follows
// Screen::SetResolution at the next Get (a new size starts cleared). Main thread only.

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class ScreenFramebuffer {
 public:
  ScreenFramebuffer() = delete;

  // The screen's texture at the current Screen size, buffers made.
  static const Ref<RenderTexture>& Get();
};

}  // namespace engine
