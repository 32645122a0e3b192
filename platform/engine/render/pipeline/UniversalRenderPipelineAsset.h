#pragma once
// The scriptable pipeline's settings: the list of renderer data a camera picks its renderer from
// (UniversalAdditionalCameraData::SetRenderer) and the default one. CreatePipeline makes the
// pipeline, which makes a renderer of each data then (creating their features). Main thread only.

#include <memory>
#include <vector>

#include "platform/engine/core/Ref.h"
#include "platform/engine/core/ScriptableObject.h"
#include "platform/engine/render/pipeline/ScriptableRendererData.h"

namespace engine {

class UniversalRenderPipeline;

class UniversalRenderPipelineAsset : public ScriptableObject {
 public:
  UniversalRenderPipelineAsset() = default;
  ~UniversalRenderPipelineAsset() override = default;

  std::vector<Ref<ScriptableRendererData>>& rendererDataList() { return rendererDataList_; }
  const std::vector<Ref<ScriptableRendererData>>& rendererDataList() const { return rendererDataList_; }
  int defaultRendererIndex() const { return defaultRendererIndex_; }
  void SetDefaultRendererIndex(int index) { defaultRendererIndex_ = index; }

  // A new pipeline of this asset (set it with RenderPipeline::SetPipeline).
  std::shared_ptr<UniversalRenderPipeline> CreatePipeline();

 private:
  std::vector<Ref<ScriptableRendererData>> rendererDataList_;
  int defaultRendererIndex_ = 0;
};

}  // namespace engine
