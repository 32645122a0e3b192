/*
 * Draws a source texture into the camera's colour target through the render graph. Setup runs
 * first and keeps the texture and its pipeline handle in step; RecordRenderGraph then works out
 * the fitted rectangle and stores everything the draw needs in the pass data. The render function
 * runs later from that data, reading only the mirror setting afresh. InputStamp condenses the same
 * inputs into one number.
 */
#include "app/viewport/render/ViewportRenderPass.h"

#include "app/core/AppState.h"
#include "platform/engine/core/InputStamp.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/pipeline/Blitter.h"
#include "platform/engine/render/pipeline/FrameData.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/pipeline/RenderGraph.h"

namespace appweave {

// Both heights must be above zero, which RecordRenderGraph checks before calling. A 1440 x 1080
// texture in a 1920 x 1080 area gets width 1080 * 4/3 = 1440 and x = 240; in a 1080 x 1920 area it
// gets height 810 and y = 555.
engine::Rect FitAspect(int texWidth, int texHeight, const engine::Rect& area) {
  const float texAspect = static_cast<float>(texWidth) / static_cast<float>(texHeight);
  const float areaAspect = area.width / area.height;
  if (areaAspect > texAspect) {
    const float width = area.height * texAspect;
    return engine::Rect(area.x + (area.width - width) * 0.5f, area.y, width, area.height);
  }
  const float height = area.width / texAspect;
  return engine::Rect(area.x, area.y + (area.height - height) * 0.5f, area.width, height);
}

ViewportRenderPass::ViewportRenderPass(engine::RenderPassEvent event) { SetRenderPassEvent(event); }

ViewportRenderPass::~ViewportRenderPass() { ReleaseSource(); }

void ViewportRenderPass::Setup(const engine::Ref<engine::Texture>& texture, bool bilinear) {
  bilinear_ = bilinear;
  // The filter is stored before this return, so it can change without a new handle.
  if (texture.get() == source_.get()) return;
  if (sourceHandle_) engine::RTHandles::Release(sourceHandle_);
  std::shared_ptr<engine::RTHandle> handle;
  if (const engine::Ref<engine::RenderTexture> rt = engine::DynamicRefCast<engine::RenderTexture>(texture)) {
    handle = engine::RTHandles::Alloc(rt);
  } else if (texture) {
    handle = engine::RTHandles::Alloc(texture);
  }
  sourceHandle_ = std::move(handle);
  source_ = texture;
}

void ViewportRenderPass::ReleaseSource() {
  if (sourceHandle_) engine::RTHandles::Release(sourceHandle_);
  sourceHandle_.reset();
  source_.reset();
}

bool ViewportRenderPass::HasSource() const { return static_cast<bool>(source_) && sourceHandle_ != nullptr; }

bool ViewportRenderPass::InputStamp(std::uint64_t& stamp) const {
  // Without settings the stamp counts as not mirrored.
  const bool mirrored = AppState::Settings && AppState::Settings->MirrorViewport;
  stamp = engine::InputStamp().Add(static_cast<const void*>(source_.get())).Add(bilinear_).Add(mirrored).value();
  return true;
}

void ViewportRenderPass::RecordRenderGraph(engine::RenderGraph& renderGraph, engine::ContextContainer& frameData) {
  auto& resources = frameData.Get<engine::UniversalResourceData>();
  auto& cameraData = frameData.Get<engine::UniversalCameraData>();
  const engine::TextureHandle color = resources.activeColorTexture;
  const engine::TextureHandle depth = resources.activeDepthTexture;
  if (!HasSource() || !color.IsValid()) return;
  const engine::RenderTextureDescriptor& target = cameraData.cameraTargetDescriptor;
  if (target.width <= 0 || target.height <= 0) return;
  const int sourceWidth = source_->width();
  const int sourceHeight = source_->height();
  if (sourceWidth <= 0 || sourceHeight <= 0) return;
  // The camera's rectangle in the colour target: all of the renderer's camera-sized intermediate
  // texture, or the camera's pixel rectangle when it draws straight into its target, which it
  // may cover only in part.
  engine::Rect area(0.0f, 0.0f, static_cast<float>(target.width), static_cast<float>(target.height));
  if (resources.isActiveTargetBackBuffer) {
    area.x = cameraData.pixelRect.x;
    area.y = cameraData.pixelRect.y;
  }
  const engine::Rect fitted = FitAspect(sourceWidth, sourceHeight, area);
  // Written as negated comparisons so that a NaN size is rejected too.
  if (!(fitted.width > 0.0f) || !(fitted.height > 0.0f)) return;

  ViewportPassData* data = nullptr;
  auto builder = renderGraph.AddRasterRenderPass<ViewportPassData>("Viewport Copy", data);
  data->SourceHandle = sourceHandle_;
  data->FittedViewport = fitted;
  data->FullViewport = area;
  data->Bilinear = bilinear_;
  // The picture may leave bars beside it, where the target's earlier contents have to survive, so
  // the access includes reading.
  builder.SetRenderAttachment(color, 0, engine::AccessFlags::ReadWrite);
  if (depth.IsValid()) builder.SetRenderAttachmentDepth(depth, engine::AccessFlags::Write);
  // Keeps the graph from dropping the pass as unneeded.
  builder.AllowPassCulling(false);
  builder.SetRenderFunc([](ViewportPassData& pass, engine::RasterGraphContext& context) {
    context.cmd.SetViewport(pass.FittedViewport);
    // The mirrored values turn u into 1 - u, so 0.25 samples at 0.75; v is unchanged.
    const engine::Vector4 scaleBias = AppState::Settings->MirrorViewport ? kMirroredScaleBias : kScaleBias;
    engine::Blitter::BlitTexture(context.cmd, *pass.SourceHandle, scaleBias, 0.0f, pass.Bilinear);
    // Put back so that whatever draws next is not confined to the fitted rectangle.
    context.cmd.SetViewport(pass.FullViewport);
  });
}

}  // namespace appweave
