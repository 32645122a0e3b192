#pragma once
// Renderer lists of the render graph: what the culling of a camera found (here: the renderers its
// culling mask takes), the parameters a list is made from, and the handle a pass draws it by.

#include <cstdint>

#include "platform/engine/render/pipeline/DrawingSettings.h"
#include "platform/engine/render/pipeline/FilteringSettings.h"

namespace engine {

class Camera;

struct CullingResults {
  Camera* camera = nullptr;
};

struct RendererListParams {
  RendererListParams() = default;
  RendererListParams(CullingResults culling, DrawingSettings drawing, FilteringSettings filtering)
      : cullingResults(culling), drawSettings(std::move(drawing)), filteringSettings(filtering) {}

  CullingResults cullingResults;
  DrawingSettings drawSettings;
  FilteringSettings filteringSettings;
};

class RendererListHandle {
 public:
  RendererListHandle() = default;
  // True when it names a list of the frame the render graph is recording or running.
  bool IsValid() const;

 private:
  friend class RenderGraph;
  RendererListHandle(uint64_t frame, int index) : frame_(frame), index_(index) {}
  uint64_t frame_ = 0;
  int index_ = -1;
};

}  // namespace engine
