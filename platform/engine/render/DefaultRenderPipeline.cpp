#include "platform/engine/render/DefaultRenderPipeline.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/base/Debug.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/ScreenFramebuffer.h"

namespace engine {

namespace {

void CopyRect(const Ref<RenderTexture>& from, const Ref<RenderTexture>& to, const Rect& r) {
  const int w = std::min(from->width(), to->width());
  const int h = std::min(from->height(), to->height());
  const int x0 = std::clamp(static_cast<int>(r.x), 0, w);
  const int y0 = std::clamp(static_cast<int>(r.y), 0, h);
  const int x1 = std::clamp(static_cast<int>(r.x + r.width), x0, w);
  const int y1 = std::clamp(static_cast<int>(r.y + r.height), y0, h);
  const Color32* src = from->colorBuffer();
  Color32* dst = to->colorBuffer();
  for (int y = y0; y < y1; ++y) {
    std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(to->width()) + static_cast<size_t>(x0),
                src + static_cast<size_t>(y) * static_cast<size_t>(from->width()) + static_cast<size_t>(x0),
                static_cast<size_t>(x1 - x0) * sizeof(Color32));
  }
}

}  // namespace

void DefaultRenderPipeline::RunPasses(RenderPassEvent event, const CameraRenderData& data) {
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
  if (intermediate) {
    data.colorTarget = RenderTexture::GetTemporary(finalTarget->width(), finalTarget->height(), 24);
    data.usesIntermediateTexture = true;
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
  list_.Collect(camera, {});
  list_.Sort(true, internal::DrawDistanceOrder::ByQueue);
  const auto restore = [&] {
    device.SetRenderTarget(data.colorTarget);
    device.SetViewport(pixelRect);
    device.SetViewProjection(camera.worldToCameraMatrix(), camera.projectionMatrix());
  };
  RunPasses(RenderPassEvent::BeforeRenderingOpaques, data);
  restore();
  size_t i = 0;
  for (; i < list_.size() && list_.queue(i) <= internal::kOpaqueQueueLimit; ++i) list_.Draw(i, camera);
  RunPasses(RenderPassEvent::AfterRenderingOpaques, data);
  RunPasses(RenderPassEvent::BeforeRenderingTransparents, data);
  restore();
  for (; i < list_.size(); ++i) list_.Draw(i, camera);
  RunPasses(RenderPassEvent::AfterRenderingTransparents, data);
  restore();
  internal::SendRenderObject();
  if (camera.drawGizmos()) gizmos_.Draw(restore);
  RunPasses(RenderPassEvent::AfterRendering, data);
  if (intermediate) {
    CopyRect(data.colorTarget, finalTarget, pixelRect);
    RenderTexture::ReleaseTemporary(data.colorTarget);
  }
  device.SetRenderTarget({});
}

}  // namespace engine
