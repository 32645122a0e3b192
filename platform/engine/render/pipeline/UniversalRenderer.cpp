/*
 * Draws one camera in two phases. RenderCamera fills the frame data, lets the features queue
 * passes, works out from the queue whether an intermediate texture is needed, and compares the
 * inputs with the camera's last drawing to see whether to draw at all. Record then declares steps
 * and passes to the graph, and RunStep does the device work later, while the graph executes. Both
 * phases share camera_, backBuffer_, active_ and the rectangles, so these must stay set until
 * execution ends.
 */
#include "platform/engine/render/pipeline/UniversalRenderer.h"

#include <limits>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/RenderTextureCopy.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/pipeline/RenderingUtils.h"

namespace engine {

namespace {

// Where the renderer's own steps fall among the queued passes' events.
constexpr int kOpaquesBefore = static_cast<int>(RenderPassEvent::AfterRenderingOpaques);
// The limits are exclusive: a pass at AfterRenderingSkybox itself (400) is recorded after the
// depth and colour copies and can therefore read them.
constexpr int kCopiesBefore = static_cast<int>(RenderPassEvent::AfterRenderingSkybox);
constexpr int kTransparentsBefore = static_cast<int>(RenderPassEvent::AfterRenderingTransparents);
constexpr int kRenderObjectsBefore = static_cast<int>(RenderPassEvent::BeforeRenderingPostProcessing);
constexpr int kFinalBlitBefore = static_cast<int>(RenderPassEvent::AfterRendering);

bool HasMainLight() {
  for (Light* light : Light::AllLights()) {
    if (!light->IsDestroyed() && light->type() == LightType::Directional && light->isActiveAndEnabled()) return true;
  }
  return false;
}

}  // namespace

// Both matrices are read from the camera at the time of the call, so they follow changes made
// after the frame data was filled.
Matrix4x4 UniversalCameraData::GetViewMatrix() const { return camera->worldToCameraMatrix(); }

Matrix4x4 UniversalCameraData::GetProjectionMatrix() const { return camera->projectionMatrix(); }

UniversalRenderer::UniversalRenderer(const Ref<ScriptableRendererData>& data) : ScriptableRenderer(data) {}

TextureHandle UniversalRenderer::CreateRenderGraphTexture(RenderGraph& renderGraph, const RenderTextureDescriptor& desc,
                                                          std::string name, bool clear, FilterMode filterMode,
                                                          TextureWrapMode wrapMode) {
  // The descriptor supplies size, format, depth bits and samples; the rest comes from the
  // arguments. Wrapping defaults to Clamp here, whereas a bare TextureDesc starts with Repeat.
  TextureDesc d(desc);
  d.name = std::move(name);
  d.clearBuffer = clear;
  d.clearColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
  d.filterMode = filterMode;
  d.wrapMode = wrapMode;
  return renderGraph.CreateTexture(d);
}

void UniversalRenderer::RenderCamera(Camera& camera, RenderGraph& graph, ContextContainer& frameData) {
  const Ref<RenderTexture>& target = camera.targetTexture();
  // A Ref that holds a pointer but tests false names a destroyed object. That differs from a
  // camera with no target, which passes this test and draws to the screen.
  if (target.get() != nullptr && !target) {
    Debug::LogError("Camera '" + camera.name() + "': its target texture was destroyed; nothing rendered");
    return;
  }
  const int width = camera.pixelWidth();
  const int height = camera.pixelHeight();
  if (width <= 0 || height <= 0) return;

  camera_ = &camera;
  backBuffer_ = target ? target : ScreenFramebuffer::Get();
  pixelRect_ = camera.pixelRect();
  UniversalCameraData& cameraData = frameData.Create<UniversalCameraData>();
  cameraData.camera = &camera;
  cameraData.renderer = this;
  cameraData.cameraTargetDescriptor = RenderTextureDescriptor(width, height, RenderTextureFormat::Default, 32);
  cameraData.pixelRect = pixelRect_;
  cameraData.pixelWidth = width;
  cameraData.pixelHeight = height;
  cameraData.isDefaultViewport = width == backBuffer_->width() && height == backBuffer_->height();
  UniversalRenderingData& renderingData = frameData.Create<UniversalRenderingData>();
  renderingData.cullResults.camera = &camera;
  UniversalLightData& lightData = frameData.Create<UniversalLightData>();
  lightData.mainLightIndex = HasMainLight() ? 0 : -1;
  UniversalResourceData& resources = frameData.Create<UniversalResourceData>();

  RenderingData passesData{frameData, cameraData, lightData, renderingData.cullResults};
  // The requires... flags below are derived from the queue, so features cannot rely on them while
  // they add their passes.
  AddRenderPasses(passesData);
  ScriptableRenderPassInput inputs = ScriptableRenderPassInput::None;
  bool intermediate = false;
  for (const auto& pass : activeRenderPassQueue()) {
    inputs = inputs | pass->input();
    intermediate = intermediate || pass->requiresIntermediateTexture();
  }
  // Any requested input forces the intermediate texture, because the copy steps read the active
  // texture from (0, 0). That fits a texture of the camera's size, but not a back buffer in which
  // the camera's rectangle may start elsewhere.
  intermediate_ = intermediate || inputs != ScriptableRenderPassInput::None;
  cameraData.requiresDepthTexture = HasFlag(inputs, ScriptableRenderPassInput::Depth);
  cameraData.requiresOpaqueTexture = HasFlag(inputs, ScriptableRenderPassInput::Color);
  cameraData.requiresIntermediateTexture = intermediate_;

  // Gathered only now because the sorted queue is part of what is compared: each pass goes in with
  // its event and its InputStamp result.
  internal::CameraDrawSettings settings = internal::CameraDrawSettings::Of(camera, *backBuffer_);
  settings.renderer = this;
  if (data()) {
    settings.opaqueMask = data()->opaqueLayerMask();
    settings.transparentMask = data()->transparentLayerMask();
  }
  for (const auto& pass : activeRenderPassQueue()) {
    std::uint64_t stamp = 0;
    const bool stable = pass->InputStamp(stamp);
    settings.AddPass(pass.get(), static_cast<int>(pass->renderPassEvent()), stable, stamp);
  }
  internal::CameraDrawRecord& record = camera.drawRecord();
  // Leaves before BeginRecording, so the graph gets no frame and no pass has RecordRenderGraph
  // called.
  if (internal::CameraSkippingAllowed() && record.Unchanged(settings)) {
    camera_ = nullptr;
    backBuffer_.reset();
    return;
  }
  record.BeginDraw();
  ownMessages_ = false;
  RTHandles::SetReferenceSize(width, height);

  bool recorded = true;
  graph.BeginRecording();
  try {
    Record(graph, frameData, resources);
  } catch (...) {
    // What was recorded still runs, so the graph ends its frame.
    Debug::LogException(std::current_exception());
    // The frame still executes with the steps recorded so far, but it must not count as a finished
    // picture, so the record is forgotten below and the camera draws again next time.
    recorded = false;
  }
  try {
    graph.EndRecordingAndExecute();
  } catch (...) {
    // Without this, a half-drawn target could be taken for an up-to-date picture and kept.
    record.Forget();
    throw;
  }
  GraphicsDevice::Get().SetRenderTarget({});
  if (recorded) {
    record.EndDraw(settings, backBuffer_, ownMessages_);
  } else {
    record.Forget();
  }
  camera_ = nullptr;
  active_.reset();
}

// The same handle serves as colour and depth attachment, since one render texture carries both.
// ReadWrite declares that a step builds on what earlier steps left there. Culling is off because
// the graph cannot see some effects, such as a copy published as a global shader texture. The
// callback captures nothing and reaches the renderer through StepData.
void UniversalRenderer::AddStep(RenderGraph& graph, const char* name, Step step, TextureHandle color, TextureHandle read) {
  StepData* data = nullptr;
  auto builder = graph.AddRasterRenderPass<StepData>(name, data);
  data->renderer = this;
  data->step = step;
  builder.SetRenderAttachment(color, 0, AccessFlags::ReadWrite);
  builder.SetRenderAttachmentDepth(color, AccessFlags::ReadWrite);
  if (read.IsValid()) builder.UseTexture(read, AccessFlags::Read);
  builder.AllowPassCulling(false);
  builder.AllowGlobalStateModification(true);
  builder.SetRenderFunc([](StepData& d, RasterGraphContext&) { d.renderer->RunStep(d.step); });
}

void UniversalRenderer::Record(RenderGraph& graph, ContextContainer& frameData, UniversalResourceData& resources) {
  const UniversalCameraData& cameraData = frameData.Get<UniversalCameraData>();
  // The handle is reused while the back buffer stays the same; a camera with a different target
  // replaces it.
  if (!backBufferHandle_ || backBufferHandle_->rt() != backBuffer_) backBufferHandle_ = RTHandles::Alloc(backBuffer_);
  const TextureHandle back = graph.ImportTexture(backBufferHandle_);
  resources.backBufferColor = resources.backBufferDepth = back;
  TextureHandle active = back;
  if (intermediate_) {
    RenderingUtils::ReAllocateHandleIfNeeded(cameraColor_, cameraData.cameraTargetDescriptor, FilterMode::Bilinear,
                                             TextureWrapMode::Clamp, "_CameraColorAttachment");
    active = graph.ImportTexture(cameraColor_);
    resources.cameraColor = resources.cameraDepth = active;
    active_ = cameraColor_->rt();
    // The intermediate texture is only as large as the camera's rectangle, so its viewport starts
    // at zero. A camera covering x 960 to 1920 of a 1920-wide target draws into a 960-wide texture
    // at x 0, and the final blit puts it back at x 960.
    cameraViewport_ = Rect(0.0f, 0.0f, static_cast<float>(cameraData.pixelWidth), static_cast<float>(cameraData.pixelHeight));
  } else {
    active_ = backBuffer_;
    cameraViewport_ = pixelRect_;
  }
  resources.activeColorTexture = resources.activeDepthTexture = active;
  resources.isActiveTargetBackBuffer = !intermediate_;

  const auto& queue = activeRenderPassQueue();
  size_t next = 0;
  // All calls share the cursor next, so with a sorted queue each pass is recorded once. With
  // events 250, 300 and 450, limit 300 takes the first, limit 400 the second and limit 500 the
  // third. A pass that throws is logged and stepped over, and the following ones still record.
  const auto passesBelow = [&](int limit) {
    for (; next < queue.size() && static_cast<int>(queue[next]->renderPassEvent()) < limit; ++next) {
      try {
        queue[next]->RecordRenderGraph(graph, frameData);
      } catch (...) {
        Debug::LogException(std::current_exception());
      }
    }
  };
  // The back buffer is declared as read only with an intermediate texture, the one case in which
  // Setup may copy from it.
  AddStep(graph, "Set Up Camera", Step::Setup, active, intermediate_ ? back : TextureHandle());
  passesBelow(kOpaquesBefore);
  AddStep(graph, "Draw Opaque Objects", Step::Opaques, active, {});
  passesBelow(kCopiesBefore);
  // The copies come after the opaques and before the transparents, so they hold opaque geometry
  // and whatever passes below 400 drew. The handles are assigned here, so passes recorded earlier
  // cannot declare these textures. Depth uses Point filtering, as blending neighbouring depths
  // would give values belonging to no surface.
  if (cameraData.requiresDepthTexture) {
    RenderingUtils::ReAllocateHandleIfNeeded(cameraDepthTexture_, cameraData.cameraTargetDescriptor, FilterMode::Point,
                                             TextureWrapMode::Clamp, "_CameraDepthTexture");
    resources.cameraDepthTexture = graph.ImportTexture(cameraDepthTexture_);
    AddStep(graph, "Copy Depth", Step::CopyDepth, resources.cameraDepthTexture, active);
  }
  if (cameraData.requiresOpaqueTexture) {
    RenderingUtils::ReAllocateHandleIfNeeded(cameraOpaqueTexture_, cameraData.cameraTargetDescriptor, FilterMode::Bilinear,
                                             TextureWrapMode::Clamp, "_CameraOpaqueTexture");
    resources.cameraOpaqueTexture = graph.ImportTexture(cameraOpaqueTexture_);
    AddStep(graph, "Copy Color", Step::CopyColor, resources.cameraOpaqueTexture, active);
  }
  passesBelow(kTransparentsBefore);
  AddStep(graph, "Draw Transparent Objects", Step::Transparents, active, {});
  passesBelow(kRenderObjectsBefore);
  AddStep(graph, "Render Objects and Gizmos", Step::RenderObjects, active, {});
  passesBelow(kFinalBlitBefore);
  if (intermediate_) {
    AddStep(graph, "Final Blit", Step::FinalBlit, back, active);
    // Passes recorded from here on that ask for the active texture must get the back buffer;
    // drawing into the intermediate one after the blit would not be seen.
    resources.activeColorTexture = resources.activeDepthTexture = back;
    resources.isActiveTargetBackBuffer = true;
  }
  passesBelow(std::numeric_limits<int>::max());
}

// Called at the start of each drawing step because the passes run in between may have changed the
// target, viewport or matrices. The screen's framebuffer is handed to the device as an empty Ref;
// other textures are passed as they are.
void UniversalRenderer::RestoreCameraState() {
  GraphicsDevice& device = GraphicsDevice::Get();
  const Ref<RenderTexture> target = active_.get() == ScreenFramebuffer::Get().get() ? Ref<RenderTexture>() : active_;
  device.SetRenderTarget(target, target);
  device.SetViewport(cameraViewport_);
  device.SetViewProjection(camera_->worldToCameraMatrix(), camera_->projectionMatrix());
}

void UniversalRenderer::RunStep(Step step) {
  Camera& camera = *camera_;
  const int width = camera.pixelWidth();
  const int height = camera.pixelHeight();
  const int x = static_cast<int>(pixelRect_.x);
  const int y = static_cast<int>(pixelRect_.y);
  internal::DrawFilter filter;
  switch (step) {
    case Step::Setup:
      // The copy must precede the clear. With Depth the old colour is kept and ClearForCamera then
      // resets depth; with Nothing both are kept, hence the final true, which includes depth.
      // Without an intermediate texture those pixels are already in the target.
      if (intermediate_ && camera.clearFlags() == CameraClearFlags::Depth) {
        internal::CopyPixels(*backBuffer_, x, y, *active_, 0, 0, width, height, false);
      } else if (intermediate_ && camera.clearFlags() == CameraClearFlags::Nothing) {
        internal::CopyPixels(*backBuffer_, x, y, *active_, 0, 0, width, height, true);
      }
      RestoreCameraState();
      internal::SetCameraLighting(camera);
      internal::ClearForCamera(camera);
      return;
    case Step::Opaques:
    case Step::Transparents:
      RestoreCameraState();
      internal::SetCameraLighting(camera);
      if (step == Step::Opaques) {
        // The two steps split the render queues without gap or overlap: queue 2500 is drawn with
        // the opaques, 2501 with the transparents. Without data the mask is -1, all bits set, so
        // every layer is drawn.
        filter.layerMask = data() ? data()->opaqueLayerMask() : -1;
        filter.maxQueue = internal::kOpaqueQueueLimit;
      } else {
        filter.layerMask = data() ? data()->transparentLayerMask() : -1;
        filter.minQueue = internal::kOpaqueQueueLimit + 1;
      }
      list_.Collect(camera, filter);
      list_.Sort(true, internal::DrawDistanceOrder::ByQueue);
      for (size_t i = 0; i < list_.size(); ++i) list_.Draw(i, camera);
      return;
    case Step::RenderObjects:
      RestoreCameraState();
      // The call stands on the left of || so that it runs even when ownMessages_ is already true.
      // The flag goes to EndDraw with the finished drawing.
      ownMessages_ = internal::SendRenderObject() || ownMessages_;
      if (camera.drawGizmos()) gizmos_.Draw([this] { RestoreCameraState(); });
      return;
    case Step::CopyDepth:
      internal::CopyPixels(*active_, 0, 0, *cameraDepthTexture_->rt(), 0, 0, width, height, true);
      // Set while the graph runs, so draws after this step sample this camera's copy rather than
      // one left by an earlier camera.
      Shader::SetGlobalTexture("_CameraDepthTexture", cameraDepthTexture_->rt());
      return;
    case Step::CopyColor:
      internal::CopyPixels(*active_, 0, 0, *cameraOpaqueTexture_->rt(), 0, 0, width, height, false);
      Shader::SetGlobalTexture("_CameraOpaqueTexture", cameraOpaqueTexture_->rt());
      return;
    case Step::FinalBlit:
      // Writes at the camera's own corner of the back buffer, so pixels outside its rectangle,
      // perhaps drawn by other cameras, stay. Only colour is copied; depth remains in the
      // intermediate texture.
      internal::CopyPixels(*active_, 0, 0, *backBuffer_, x, y, width, height, false);
      return;
  }
}

}  // namespace engine
