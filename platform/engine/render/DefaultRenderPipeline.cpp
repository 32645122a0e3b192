/*
 * Renders one camera from start to finish, or returns early when its draw record shows that
 * nothing has changed. Drawing goes either straight to the camera's target or to a temporary
 * texture that is copied back at the end. Added passes run at fixed points between the steps, and
 * since they may change device state, the camera's own state is restored before its own drawing
 * continues.
 */
#include "platform/engine/render/DefaultRenderPipeline.h"

#include "platform/engine/base/Debug.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/RenderTextureCopy.h"
#include "platform/engine/render/ScreenFramebuffer.h"

namespace engine {

namespace {

// The pixels of r (truncated to whole pixels) from one texture to the same place in the other.
void CopyRect(const Ref<RenderTexture>& from, const Ref<RenderTexture>& to, const Rect& r) {
  // The edges are truncated, not the width: x 10.5 with width 20.5 runs from 10 to 31, 21 pixels,
  // so rectangles that share an edge leave no gap.
  const int x0 = static_cast<int>(r.x);
  const int y0 = static_cast<int>(r.y);
  internal::CopyPixels(*from, x0, y0, *to, x0, y0, static_cast<int>(r.x + r.width) - x0,
                       static_cast<int>(r.y + r.height) - y0, false);
}

}  // namespace

void DefaultRenderPipeline::RunPasses(RenderPassEvent event, const CameraRenderData& data) {
  // Passes of one event run in list order. A pass must not add to or remove from passes() while it
  // executes, as that would invalidate this loop.
  for (const auto& pass : passes_) {
    if (!pass || pass->renderPassEvent() != event) continue;
    try {
      pass->Execute(data);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
    // A pass may have changed the target; the camera's drawing goes on where it was.
    GraphicsDevice::Get().SetRenderTarget(data.colorTarget);
  }
}

void DefaultRenderPipeline::RenderCamera(Camera& camera) {
  GraphicsDevice& device = GraphicsDevice::Get();
  const Ref<RenderTexture>& target = camera.targetTexture();
  // A target that was set and then destroyed must not be mistaken for one never set, which means
  // the screen.
  if (target.get() != nullptr && !target) {
    Debug::LogError("Camera '" + camera.name() + "': its target texture was destroyed; nothing rendered");
    return;
  }
  const Rect pixelRect = camera.pixelRect();
  bool intermediate = false;
  for (const auto& pass : passes_) intermediate = intermediate || (pass && pass->requiresIntermediateTexture());
  CameraRenderData data;
  data.camera = &camera;
  Ref<RenderTexture> finalTarget = target ? target : ScreenFramebuffer::Get();
  // Added passes give no account of what they draw from: with any, the camera draws every frame.
  internal::CameraDrawSettings settings = internal::CameraDrawSettings::Of(camera, *finalTarget);
  settings.renderer = this;
  for (const auto& pass : passes_) {
    if (pass) settings.AddPass(pass.get(), static_cast<int>(pass->renderPassEvent()), false, 0);
  }
  internal::CameraDrawRecord& record = camera.drawRecord();
  // Returns before any target is bound or cleared here, so the pixels of the earlier draw stay.
  if (internal::CameraSkippingAllowed() && record.Unchanged(settings)) return;
  record.BeginDraw();
  if (intermediate) {
    data.colorTarget = RenderTexture::GetTemporary(finalTarget->width(), finalTarget->height(), 24);
    data.usesIntermediateTexture = true;
    // The temporary starts with the target's present pixels, so a camera that does not clear
    // colour still draws over them.
    CopyRect(finalTarget, data.colorTarget, Rect(0, 0, static_cast<float>(finalTarget->width()),
                                                 static_cast<float>(finalTarget->height())));
  } else {
    data.colorTarget = target;
  }

  device.SetRenderTarget(data.colorTarget);
  device.SetViewport(pixelRect);
  device.SetViewProjection(camera.worldToCameraMatrix(), camera.projectionMatrix());
  internal::SetCameraLighting(camera);
  internal::ClearForCamera(camera);
  RunPasses(RenderPassEvent::BeforeRendering, data);
  // Collected after the first passes, so what they change in the scene can still affect the list.
  list_.Collect(camera, {});
  list_.Sort(true, internal::DrawDistanceOrder::ByQueue);
  // RunPasses puts back only the target; viewport and matrices need this too.
  const auto restore = [&] {
    device.SetRenderTarget(data.colorTarget);
    device.SetViewport(pixelRect);
    device.SetViewProjection(camera.worldToCameraMatrix(), camera.projectionMatrix());
  };
  RunPasses(RenderPassEvent::BeforeRenderingOpaques, data);
  restore();
  size_t i = 0;
  // The index carries over to the transparent loop, which relies on the sort by queue. With queues
  // 2000, 2000, 3000 and a limit between the two values, this loop stops at 2 and the other draws
  // the last entry.
  for (; i < list_.size() && list_.queue(i) <= internal::kOpaqueQueueLimit; ++i) list_.Draw(i, camera);
  RunPasses(RenderPassEvent::AfterRenderingOpaques, data);
  RunPasses(RenderPassEvent::BeforeRenderingTransparents, data);
  restore();
  for (; i < list_.size(); ++i) list_.Draw(i, camera);
  RunPasses(RenderPassEvent::AfterRenderingTransparents, data);
  restore();
  const bool ownMessages = internal::SendRenderObject();
  if (camera.drawGizmos()) gizmos_.Draw(restore);
  RunPasses(RenderPassEvent::AfterRendering, data);
  if (intermediate) {
    // Comes after the last passes so that their drawing is included; only the camera's rectangle
    // is written back.
    CopyRect(data.colorTarget, finalTarget, pixelRect);
    RenderTexture::ReleaseTemporary(data.colorTarget);
  }
  // The temporary may just have been released, so the device must not go on pointing at it.
  device.SetRenderTarget({});
  record.EndDraw(settings, finalTarget, ownMessages);
}

}  // namespace engine
