/*
 * Copies the screen texture from ScreenFramebuffer::Get into another render texture, or writes it
 * to a PNG file.
 */
#include "platform/engine/render/ScreenCapture.h"

#include "platform/engine/base/Debug.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/ScreenFramebuffer.h"

namespace engine {

void ScreenCapture::CaptureScreenshotIntoRenderTexture(const Ref<RenderTexture>& target) {
  if (!target) {
    Debug::LogError("ScreenCapture: the target texture is missing or destroyed");
    return;
  }
  GraphicsDevice& device = GraphicsDevice::Get();
  // Target and matrices are copied before the Blit and put back after it, so drawing that follows
  // the capture goes on with the caller's own.
  const Ref<RenderTexture> savedColor = device.colorTarget();
  const Matrix4x4 view = device.view(), projection = device.projection();
  device.Blit(ScreenFramebuffer::Get(), target, nullptr, 0);
  device.SetRenderTarget(savedColor);
  device.SetViewProjection(view, projection);
}

void ScreenCapture::CaptureScreenshot(const std::string& path) { ScreenFramebuffer::Get()->WritePng(path); }

}  // namespace engine
