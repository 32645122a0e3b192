#pragma once
// The render step and the pipeline behind it. Every frame, after the render callbacks, the
// player loop calls RenderFrame: each enabled camera on an active object, in `depth` order
// (equal depths in creation order), is rendered by the current pipeline, then the after-camera
// hooks run (the GUI pass draws there). The engine's pipelines leave a camera none of whose inputs
// changed since it last drew (CameraDrawRecord.h); a camera rendered by RenderCamera or
// Camera::Render outside the frame's step always draws. Camera rendering can be switched off (the
// hooks still run).
//
// The default pipeline renders one camera as: target and viewport (the camera's pixel rect),
// matrices, lighting (the first directional light, else a key light from over the camera's
// right shoulder), clear by clearFlags, then the visible renderers (enabled, on an active object,
// layer in cullingMask): meshes with one material per sub-mesh, skinned meshes skinned on the
// CPU, line renderers as camera-facing strips; opaque queues (<= 2500) front to back, the rest
// back to front; then OnRenderObject of every active behaviour; then, when the camera's gizmos
// are on, OnDrawGizmos and the gizmo recorder's shapes. Passes added with AddPass run at their
// event; a pass that needs it gets an intermediate colour texture, copied to the camera's
// target after the last pass. Main thread only.

#include <functional>
#include <memory>
#include <span>

#include "platform/engine/core/Ref.h"
#include "platform/engine/render/RenderTexture.h"

namespace engine {

class Camera;

// Points in a camera's rendering where added passes run (the engine's event values). The default
// pipeline runs passes at the six values it draws around (BeforeRendering, Before/After
// RenderingOpaques, Before/AfterRenderingTransparents, AfterRendering); the scriptable pipeline
// takes any value (pipeline/UniversalRenderer.h tells where each range falls).
enum class RenderPassEvent : int32_t {
  BeforeRendering = 0,
  BeforeRenderingShadows = 50,
  AfterRenderingShadows = 100,
  BeforeRenderingPrePasses = 150,
  AfterRenderingPrePasses = 200,
  BeforeRenderingGbuffer = 210,
  AfterRenderingGbuffer = 220,
  BeforeRenderingDeferredLights = 230,
  AfterRenderingDeferredLights = 240,
  BeforeRenderingOpaques = 250,
  AfterRenderingOpaques = 300,
  BeforeRenderingSkybox = 350,
  AfterRenderingSkybox = 400,
  BeforeRenderingTransparents = 450,
  AfterRenderingTransparents = 500,
  BeforeRenderingPostProcessing = 550,
  AfterRenderingPostProcessing = 600,
  AfterRendering = 1000,
};

// What a pass gets: the camera and the colour texture being rendered (the intermediate texture
// when one is in use; missing for the screen). The device's render target is that texture.
struct CameraRenderData {
  Camera* camera = nullptr;
  Ref<RenderTexture> colorTarget;
  bool usesIntermediateTexture = false;
};

class IRenderPass {
 public:
  virtual ~IRenderPass() = default;
  virtual RenderPassEvent renderPassEvent() const = 0;
  // True when the pass reads the camera's colour and so needs it in a texture of its own.
  virtual bool requiresIntermediateTexture() const { return false; }
  virtual void Execute(const CameraRenderData& data) = 0;
};

class IRenderPipeline {
 public:
  virtual ~IRenderPipeline() = default;
  virtual void RenderCamera(Camera& camera) = 0;
  // Called once when the pipeline stops being the current one (SetPipeline replaced it).
  virtual void Dispose() {}
};

class RenderPipeline {
 public:
  RenderPipeline() = delete;

  // Renders the frame: cameras, then the after-camera hooks.
  static void RenderFrame();
  // Renders one camera with the current pipeline.
  static void RenderCamera(Camera& camera);

  // Null restores the default pipeline. The pipeline set before is disposed (unless it is the
  // one given again).
  static void SetPipeline(std::shared_ptr<IRenderPipeline> pipeline);
  // The pipeline set with SetPipeline (null while the default pipeline renders).
  static const std::shared_ptr<IRenderPipeline>& currentPipeline();
  static void SetCameraRenderingEnabled(bool enabled);
  static bool cameraRenderingEnabled();

  // Passes of the default pipeline, run for every camera at their event in the order added (the
  // scriptable pipeline takes its passes from its renderer features instead).
  static void AddPass(std::shared_ptr<IRenderPass> pass);
  static void RemovePass(const std::shared_ptr<IRenderPass>& pass);

  // A callback run after the cameras every frame (the GUI pass); returns its id (> 0).
  static int AddAfterCamerasHook(std::function<void()> hook);
  static void RemoveAfterCamerasHook(int id);

  // Hooks the render step into the player loop (cameras call it; safe to call again).
  static void InstallRenderStep();
};

}  // namespace engine
