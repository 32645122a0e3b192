#pragma once
// Helpers of the scriptable pipeline's tests: named colours, a pass whose recording is a function, a feature that
// queues given passes and counts its callbacks, and a raster pass that clears part of the active
// colour texture and logs its name.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Color32.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/pipeline/FrameData.h"
#include "platform/engine/render/pipeline/RenderGraph.h"
#include "platform/engine/render/pipeline/ScriptableRenderPass.h"
#include "platform/engine/render/pipeline/ScriptableRenderer.h"
#include "platform/engine/render/pipeline/ScriptableRendererFeature.h"

namespace engine::test_support {

inline const Color32 kBlack(0, 0, 0, 255);
inline const Color32 kWhite(255, 255, 255, 255);
inline const Color32 kRed(255, 0, 0, 255);
inline const Color32 kGreen(0, 255, 0, 255);
inline const Color32 kBlue(0, 0, 255, 255);
inline const Color32 kYellow(255, 255, 0, 255);
inline const Color32 kMagenta(255, 0, 255, 255);

class LambdaPass final : public ScriptableRenderPass {
 public:
  using Record = std::function<void(RenderGraph&, ContextContainer&)>;
  LambdaPass(RenderPassEvent event, Record record) : record_(std::move(record)) { SetRenderPassEvent(event); }
  void RecordRenderGraph(RenderGraph& graph, ContextContainer& frameData) override { record_(graph, frameData); }

 private:
  Record record_;
};

class CountingFeature final : public ScriptableRendererFeature {
 public:
  void Create() override { ++created; }
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) override {
    cameras.push_back(renderingData.cameraData.camera);
    for (const auto& pass : passes) renderer.EnqueuePass(pass);
  }

  std::vector<std::shared_ptr<ScriptableRenderPass>> passes;
  std::vector<Camera*> cameras;  // one entry per AddRenderPasses
  int created = 0;
  int disposed = 0;
  bool lastDisposing = false;

 protected:
  void Dispose(bool disposing) override {
    ++disposed;
    lastDisposing = disposing;
  }
};

// Adds a raster pass on the active colour texture that appends name to log, then clears the
// viewport rectangle to color.
void AddClearPass(RenderGraph& graph, ContextContainer& frameData, const std::string& name, Color color, Rect viewport,
                  std::vector<std::string>* log);

}  // namespace engine::test_support
