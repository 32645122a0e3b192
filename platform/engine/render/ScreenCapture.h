#pragma once
// Grabs the screen framebuffer as the frame's cameras left it (call it after they rendered: at
// the end of the frame, or from a WaitForEndOfFrame coroutine). Main thread only.

#include <string>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class ScreenCapture {
 public:
  ScreenCapture() = delete;

  // Copies the screen into target (scaled when the sizes differ). A destroyed target is a
  // logged error.
  static void CaptureScreenshotIntoRenderTexture(const Ref<RenderTexture>& target);
  // Writes the screen as a PNG, atomically (IOException when the path cannot be written).
  static void CaptureScreenshot(const std::string& path);
};

}  // namespace engine
