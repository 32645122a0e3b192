// The pass that copies a source texture into a camera's colour target: scaled to fit the camera
// while keeping the texture's aspect ratio, centred, and mirrored left to right while the
// settings' MirrorViewport is on. It keeps a pipeline handle on the texture last given to Setup
// (made anew only when the texture changes). Main thread only.
#pragma once

#include <memory>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/ScriptableRenderPass.h"

namespace appweave {

// The largest rectangle of the texture's aspect ratio inside area, centred in it.
engine::Rect FitAspect(int texWidth, int texHeight, const engine::Rect& area);

// What the copy's raster pass carries to its render function.
struct ViewportPassData {
  std::shared_ptr<engine::RTHandle> SourceHandle;
  engine::Rect FittedViewport;
  engine::Rect FullViewport;
  bool Bilinear = true;
};

class ViewportRenderPass final : public engine::ScriptableRenderPass {
 public:
  static constexpr engine::Vector4 kScaleBias{1.0f, 1.0f, 0.0f, 0.0f};
  static constexpr engine::Vector4 kMirroredScaleBias{-1.0f, 1.0f, 1.0f, 0.0f};

  explicit ViewportRenderPass(engine::RenderPassEvent event);
  ~ViewportRenderPass() override;

  // Follows texture (a new handle only when it is another texture; null releases the handle).
  void Setup(const engine::Ref<engine::Texture>& texture, bool bilinear);
  void ReleaseSource();
  bool HasSource() const;

  const engine::Ref<engine::Texture>& Source() const { return source_; }
  const std::shared_ptr<engine::RTHandle>& SourceHandle() const { return sourceHandle_; }
  bool Bilinear() const { return bilinear_; }

  // Skips the frame without a message when there is no source, the camera or the source has no
  // pixels, or the colour target is not valid.
  void RecordRenderGraph(engine::RenderGraph& renderGraph, engine::ContextContainer& frameData) override;
  // The copy depends on the source's pixels (which the renderer sees it sample), the source, the
  // filter and the mirror setting (stamped here).
  bool InputStamp(std::uint64_t& stamp) const override;

 private:
  engine::Ref<engine::Texture> source_;
  std::shared_ptr<engine::RTHandle> sourceHandle_;
  bool bilinear_ = true;
};

}  // namespace appweave
