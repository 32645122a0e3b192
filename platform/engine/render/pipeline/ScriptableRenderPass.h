#pragma once
// A pass of the scriptable pipeline: renderer features queue it for a camera
// (ScriptableRenderer::EnqueuePass) and the renderer has it record its render-graph passes at its
// event (see UniversalRenderer.h for where each event falls). A pass that reads the camera's
// colour or depth says so: ConfigureInput (Depth: the depth after the opaques in
// "_CameraDepthTexture"; Color: the colour after the opaques in "_CameraOpaqueTexture"; Normal and
// Motion are kept but nothing makes them) or requiresIntermediateTexture; either makes the camera
// draw into an intermediate texture, so its active colour is not the back buffer. Main thread
// only.

#include <cstdint>

#include "platform/engine/render/RenderPipeline.h"

namespace engine {

class ContextContainer;
class RenderGraph;

// What a pass reads of the camera (bits; the engine's values).
enum class ScriptableRenderPassInput : int32_t { None = 0, Depth = 1, Normal = 2, Color = 4, Motion = 8 };

constexpr ScriptableRenderPassInput operator|(ScriptableRenderPassInput a, ScriptableRenderPassInput b) {
  return static_cast<ScriptableRenderPassInput>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr bool HasFlag(ScriptableRenderPassInput inputs, ScriptableRenderPassInput flag) {
  return (static_cast<int32_t>(inputs) & static_cast<int32_t>(flag)) != 0;
}

class ScriptableRenderPass {
 public:
  ScriptableRenderPass() = default;
  virtual ~ScriptableRenderPass() = default;

  // AfterRenderingOpaques unless set.
  RenderPassEvent renderPassEvent() const { return renderPassEvent_; }
  void SetRenderPassEvent(RenderPassEvent value) { renderPassEvent_ = value; }

  // Replaces what the pass reads of the camera.
  void ConfigureInput(ScriptableRenderPassInput passInput) { input_ = passInput; }
  ScriptableRenderPassInput input() const { return input_; }

  bool requiresIntermediateTexture() const { return requiresIntermediateTexture_; }
  void SetRequiresIntermediateTexture(bool value) { requiresIntermediateTexture_ = value; }

  // Records the pass's render-graph passes for the camera of frameData.
  virtual void RecordRenderGraph(RenderGraph& renderGraph, ContextContainer& frameData) = 0;

  // True when what the pass draws follows only from what the renderer already watches for the
  // camera (the scene, the camera's settings, the textures sampled through the graphics device)
  // and from the pass's own settings, given as stamp: a number that changes whenever they do.
  // False, the default, makes every camera that queues the pass draw every frame.
  virtual bool InputStamp(std::uint64_t& stamp) const {
    stamp = 0;
    return false;
  }

 private:
  RenderPassEvent renderPassEvent_ = RenderPassEvent::AfterRenderingOpaques;
  ScriptableRenderPassInput input_ = ScriptableRenderPassInput::None;
  bool requiresIntermediateTexture_ = false;
};

}  // namespace engine
