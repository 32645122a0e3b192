#pragma once
// The pipeline cameras render through unless another is set (see RenderPipeline.h for what it
// draws and in which order). It keeps its draw list between frames, so a warm frame allocates
// nothing. Main thread only.

#include <memory>
#include <vector>

#include "platform/engine/render/CameraDrawSteps.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/RendererDrawList.h"

namespace engine {

class DefaultRenderPipeline final : public IRenderPipeline {
 public:
  void RenderCamera(Camera& camera) override;

  std::vector<std::shared_ptr<IRenderPass>>& passes() { return passes_; }

 private:
  void RunPasses(RenderPassEvent event, const CameraRenderData& data);

  std::vector<std::shared_ptr<IRenderPass>> passes_;
  internal::RendererDrawList list_;
  internal::CameraGizmoDrawer gizmos_;
};

}  // namespace engine
