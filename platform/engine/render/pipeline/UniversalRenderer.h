#pragma once
// The renderer of the scriptable pipeline. For one camera it fills the frame data, has its
// features queue passes, and records, in this order, its own drawing (the default pipeline's:
// see RenderPipeline.h) with each queued pass at its event:
//   1. camera set-up: target, viewport, matrices, lighting, clear by clear flags (with an
//      intermediate texture, the back buffer's pixels under the camera are first copied in, unless
//      the clear covers them: colour for Depth, colour and depth for Nothing)
//   2. passes with events below AfterRenderingOpaques (300)
//   3. opaque renderers (queues up to 2500, layers in the data's opaque mask), front to back
//   4. passes below AfterRenderingSkybox (400); then, when asked for, the depth and colour copies
//   5. passes below AfterRenderingTransparents (500)
//   6. the other renderers (layers in the data's transparent mask), back to front
//   7. passes below BeforeRenderingPostProcessing (550)
//   8. OnRenderObject messages, then gizmos when the camera draws them
//   9. passes below AfterRendering (1000)
//  10. with an intermediate texture, its copy into the back buffer under the camera; the active
//      textures are the back buffer's from here
//  11. the remaining passes
// A camera of zero pixel size, or whose target texture was destroyed (logged), draws nothing.
// After its features queued their passes, a camera whose inputs did not change since it last drew
// (the scene, its settings, the passes and their InputStamps, the textures it sampled, its target:
// CameraDrawRecord.h) records nothing and keeps its picture. Main thread only.

#include <memory>
#include <string>

#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/render/CameraDrawSteps.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/RendererDrawList.h"
#include "platform/engine/render/pipeline/ContextContainer.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/RenderGraph.h"
#include "platform/engine/render/pipeline/ScriptableRenderer.h"

namespace engine {

class Camera;

class UniversalRenderer final : public ScriptableRenderer {
 public:
  explicit UniversalRenderer(const Ref<ScriptableRendererData>& data);

  // Renders camera through graph, with frameData as the frame's data (left filled).
  void RenderCamera(Camera& camera, RenderGraph& graph, ContextContainer& frameData);

  // A texture of the frame made like desc, cleared (transparent black) before its first use when
  // clear is set.
  static TextureHandle CreateRenderGraphTexture(RenderGraph& renderGraph, const RenderTextureDescriptor& desc,
                                                std::string name, bool clear, FilterMode filterMode = FilterMode::Point,
                                                TextureWrapMode wrapMode = TextureWrapMode::Clamp);

 private:
  enum class Step { Setup, Opaques, Transparents, RenderObjects, CopyDepth, CopyColor, FinalBlit };
  struct StepData {
    UniversalRenderer* renderer = nullptr;
    Step step = Step::Setup;
  };

  void Record(RenderGraph& graph, ContextContainer& frameData, UniversalResourceData& resources);
  void AddStep(RenderGraph& graph, const char* name, Step step, TextureHandle color, TextureHandle read);
  void RunStep(Step step);
  void RestoreCameraState();

  // The frame being rendered.
  Camera* camera_ = nullptr;
  Ref<RenderTexture> backBuffer_;
  Ref<RenderTexture> active_;
  Rect pixelRect_;
  Rect cameraViewport_;
  bool intermediate_ = false;
  bool ownMessages_ = false;  // a behaviour's render message ran in this drawing

  std::shared_ptr<RTHandle> backBufferHandle_;
  std::shared_ptr<RTHandle> cameraColor_;
  std::shared_ptr<RTHandle> cameraDepthTexture_;
  std::shared_ptr<RTHandle> cameraOpaqueTexture_;
  internal::RendererDrawList list_;
  internal::CameraGizmoDrawer gizmos_;
};

}  // namespace engine
