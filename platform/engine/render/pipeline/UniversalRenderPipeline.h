#pragma once
// The scriptable render pipeline: cameras render through the renderer they pick (see
// UniversalRenderer.h for what a renderer draws). Making the pipeline makes a renderer of each of
// its asset's renderer data, in order (the asset's list is read then); a renderer whose data was
// set dirty is made anew (disposed, then created) before its next camera; Dispose (called by
// RenderPipeline::SetPipeline when another pipeline replaces this one) disposes every renderer's
// features, after which cameras render nothing. A camera's renderer is the one at its
// UniversalAdditionalCameraData's index, or the asset's default for -1 or no such component; an
// index with no renderer logs a warning and uses the default. Each camera counts a sample of the
// profiler marker "UniversalRenderPipeline.RenderCamera". Main thread only.

#include <memory>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/pipeline/ContextContainer.h"
#include "platform/engine/render/pipeline/RenderGraph.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"
#include "platform/engine/render/pipeline/UniversalRenderer.h"
#include "platform/engine/runtime/ProfilerMarker.h"

namespace engine {

class UniversalRenderPipeline final : public IRenderPipeline {
 public:
  explicit UniversalRenderPipeline(const Ref<UniversalRenderPipelineAsset>& asset);

  void RenderCamera(Camera& camera) override;
  void Dispose() override;
  bool disposed() const { return disposed_; }

  const Ref<UniversalRenderPipelineAsset>& asset() const { return asset_; }
  // The renderer at index (-1: the default), made anew first when its data is dirty; the default
  // (with a warning) when there is none at index; null when there is no default either.
  UniversalRenderer* GetRenderer(int index);

 private:
  UniversalRenderer* RendererAt(int index);

  Ref<UniversalRenderPipelineAsset> asset_;
  std::vector<std::unique_ptr<UniversalRenderer>> renderers_;
  RenderGraph graph_;
  ContextContainer frameData_;
  ProfilerMarker marker_;
  bool disposed_ = false;
};

}  // namespace engine
