/*
 * Records passes with the textures and renderer lists they use, drops the passes whose results are
 * not wanted, and runs the rest in recording order. A frame goes from BeginRecording through the
 * builder calls to EndRecordingAndExecute, which culls, executes and then empties the frame.
 * Texture and list handles are only a frame number and an index; g_current leads them back to the
 * graph that can check and resolve them. Created textures get a pooled render texture when the
 * first pass that uses them runs, and it is given back after the last pass.
 */
#include "platform/engine/render/pipeline/RenderGraph.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/CameraDrawSteps.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/TextureLimits.h"
#include "platform/engine/render/pipeline/Blitter.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/raster/Rasterizer.h"

namespace engine {

namespace {

RenderGraph* g_current = nullptr;       // the graph recording or running (main thread only)
std::atomic<uint64_t> g_lastFrame{0};   // frames of every graph, so stale handles never match

// The screen's texture is bound as the screen, so that drawing into it behaves as drawing with
// no target set.
Ref<RenderTexture> AsDeviceTarget(const Ref<RenderTexture>& rt) {
  return rt.get() == ScreenFramebuffer::Get().get() ? Ref<RenderTexture>() : rt;
}

}  // namespace

// --- Handles ---

bool TextureHandle::IsValid() const { return g_current != nullptr && g_current->IsValid(*this); }

// Works only while the graph executes, since Resolve refuses the recording phase. Don't keep the
// reference past the frame: a created texture's handle is emptied at its end.
TextureHandle::operator const RTHandle&() const {
  if (g_current == nullptr) throw InvalidOperationException("TextureHandle: no render graph is running");
  return g_current->Resolve(*this);
}

bool RendererListHandle::IsValid() const { return g_current != nullptr && g_current->IsValid(*this); }

// --- Builder ---

void RasterRenderGraphBuilderBase::SetRenderAttachment(TextureHandle texture, int index, AccessFlags flags) {
  if (index != 0) throw ArgumentException("SetRenderAttachment: only colour attachment 0 exists here, not " + std::to_string(index));
  graph_.CheckAttachment(texture, "SetRenderAttachment");
  // A second call replaces the attachment, whereas UseTexture adds to a list.
  pass_.color = texture;
  pass_.colorAccess = flags;
}

void RasterRenderGraphBuilderBase::SetRenderAttachmentDepth(TextureHandle texture, AccessFlags flags) {
  graph_.CheckAttachment(texture, "SetRenderAttachmentDepth");
  pass_.depth = texture;
  pass_.depthAccess = flags;
}

void RasterRenderGraphBuilderBase::UseTexture(TextureHandle texture, AccessFlags flags) {
  graph_.CheckRecording("UseTexture");
  if (!graph_.IsValid(texture)) throw ArgumentException("UseTexture: not a texture of this frame");
  pass_.textures.emplace_back(texture, flags);
}

void RasterRenderGraphBuilderBase::UseRendererList(RendererListHandle list) {
  graph_.CheckRecording("UseRendererList");
  if (!graph_.IsValid(list)) throw ArgumentException("UseRendererList: not a renderer list of this frame");
  pass_.rendererLists.push_back(list);
}

void RasterRenderGraphBuilderBase::SetGlobalTextureAfterPass(TextureHandle texture, int propertyId) {
  graph_.CheckRecording("SetGlobalTextureAfterPass");
  if (!graph_.IsValid(texture)) throw ArgumentException("SetGlobalTextureAfterPass: not a texture of this frame");
  pass_.globalsAfter.emplace_back(texture, propertyId);
}

// --- Graph ---

RenderGraph::RenderGraph(std::string name) : name_(std::move(name)) {}

// pooled_ holds textures only when the graph dies in the middle of a frame, as
// EndRecordingAndExecute empties it. Clearing g_current keeps handles from reaching a destroyed
// graph.
RenderGraph::~RenderGraph() {
  if (g_current == this) g_current = nullptr;
  for (const Ref<RenderTexture>& rt : pooled_) RenderTexture::ReleaseTemporary(rt);
}

RenderGraph* RenderGraph::current() { return g_current; }

void RenderGraph::CheckRecording(const char* call) const {
  if (phase_ != Phase::Recording) {
    throw InvalidOperationException(std::string("RenderGraph.") + call + ": the graph '" + name_ + "' is not recording");
  }
}

void RenderGraph::CheckAttachment(TextureHandle texture, const char* call) const {
  CheckRecording(call);
  if (!IsValid(texture)) throw ArgumentException(std::string(call) + ": not a texture of this frame");
  const TextureResource& r = textures_[static_cast<size_t>(texture.index_)];
  // An imported handle may wrap a texture that cannot be drawn into. The imported test must come
  // first: a created texture has no handle during recording, so r.handle would be null.
  if (r.imported && !r.handle->rt()) {
    throw ArgumentException(std::string(call) + ": '" + r.handle->name() + "' is not a render texture");
  }
}

bool RenderGraph::IsValid(TextureHandle texture) const {
  // The index is compared with the count in use, not with textures_.size(), because the vector
  // keeps its slots from earlier, larger frames.
  return phase_ != Phase::Idle && texture.frame_ == frame_ && texture.index_ >= 0 &&
         static_cast<size_t>(texture.index_) < textureCount_;
}

bool RenderGraph::IsValid(RendererListHandle list) const {
  return phase_ != Phase::Idle && list.frame_ == frame_ && list.index_ >= 0 &&
         static_cast<size_t>(list.index_) < listCount_;
}

// Slots are reused from frame to frame, and their own handle with them. desc still holds the
// values of an earlier use, so the caller has to fill it in. The reference lasts only until the
// next call, which may grow the vector.
RenderGraph::TextureResource& RenderGraph::NextTexture() {
  if (textureCount_ == textures_.size()) textures_.emplace_back();
  TextureResource& r = textures_[textureCount_++];
  r.handle.reset();
  r.imported = false;
  return r;
}

TextureHandle RenderGraph::ImportTexture(const std::shared_ptr<RTHandle>& texture) {
  CheckRecording("ImportTexture");
  if (!texture || !texture->texture()) throw ArgumentException("RenderGraph.ImportTexture: the handle holds no texture");
  TextureResource& r = NextTexture();
  r.handle = texture;
  r.imported = true;
  const Ref<Texture> t = texture->texture();
  r.desc.width = t->width();
  r.desc.height = t->height();
  r.desc.colorFormat = RenderTextureFormat::Default;
  r.desc.depthBufferBits = 0;
  r.desc.msaaSamples = 1;
  r.desc.clearBuffer = false;
  r.desc.filterMode = t->filterMode();
  r.desc.wrapMode = t->wrapMode();
  r.desc.name = texture->name();
  // A wrapped texture that is not a render texture keeps the Default format and 0 depth bits set
  // above.
  if (const Ref<RenderTexture>& rt = texture->rt()) {
    r.desc.colorFormat = rt->format();
    r.desc.depthBufferBits = rt->depth();
  }
  return TextureHandle(frame_, static_cast<int>(textureCount_ - 1));
}

TextureHandle RenderGraph::CreateTexture(const TextureDesc& desc) {
  CheckRecording("CreateTexture");
  // Checked before a slot is taken, so a refused size adds no texture to the frame.
  internal::CheckTextureSize(desc.width, desc.height, "RenderGraph.CreateTexture");
  // No render texture is made yet; Materialize does that when a pass that uses it runs, so a
  // texture used only by culled passes costs none.
  NextTexture().desc = desc;
  return TextureHandle(frame_, static_cast<int>(textureCount_ - 1));
}

TextureDesc RenderGraph::GetTextureDesc(TextureHandle texture) const {
  if (!IsValid(texture)) throw ArgumentException("RenderGraph.GetTextureDesc: not a texture of this frame");
  return textures_[static_cast<size_t>(texture.index_)].desc;
}

RendererListHandle RenderGraph::CreateRendererList(const RendererListParams& params) {
  CheckRecording("CreateRendererList");
  if (listCount_ == lists_.size()) lists_.emplace_back();
  lists_[listCount_++] = params;
  return RendererListHandle(frame_, static_cast<int>(listCount_ - 1));
}

void RenderGraph::AddBlitPass(TextureHandle source, TextureHandle destination, Vector2 scale, Vector2 offset,
                              std::string_view passName) {
  CheckRecording("AddBlitPass");
  if (source == destination) throw ArgumentException("RenderGraph.AddBlitPass: source and destination are the same texture");
  // The render function captures nothing; what it needs travels in this pass data. The source is
  // kept as a handle because its texture may not exist until the pass executes.
  struct BlitPassData {
    TextureHandle source;
    Vector4 scaleBias;
  };
  BlitPassData* data = nullptr;
  auto builder = AddRasterRenderPass<BlitPassData>(passName, data);
  data->source = source;
  data->scaleBias = Vector4(scale.x, scale.y, offset.x, offset.y);
  builder.UseTexture(source, AccessFlags::Read);
  builder.SetRenderAttachment(destination, 0, AccessFlags::Write);
  builder.SetRenderFunc([](BlitPassData& d, RasterGraphContext& context) {
    Blitter::BlitTexture(context.cmd, d.source, d.scaleBias, 0.0f, true);
  });
}

void RenderGraph::BeginRecording() {
  // Handles find their graph through g_current, so only one graph can be in a frame at a time.
  if (g_current != nullptr && g_current != this) {
    throw InvalidOperationException("RenderGraph.BeginRecording: the graph '" + g_current->name_ + "' is running");
  }
  if (phase_ != Phase::Idle) throw InvalidOperationException("RenderGraph.BeginRecording: '" + name_ + "' is already in a frame");
  // Increased before use, so the first frame is 1. The new number makes the handles of earlier
  // frames, of this graph or another, invalid.
  frame_ = ++g_lastFrame;
  phase_ = Phase::Recording;
  g_current = this;
}

const RTHandle& RenderGraph::Resolve(TextureHandle texture) const {
  if (phase_ != Phase::Executing || !IsValid(texture)) {
    throw InvalidOperationException("TextureHandle: not a texture of the pass running now");
  }
  const TextureResource& r = textures_[static_cast<size_t>(texture.index_)];
  // A created texture has a handle only once a pass that ran has materialized it; one used by
  // culled passes alone ends up here.
  if (!r.handle) throw InvalidOperationException("TextureHandle: '" + r.desc.name + "' is used by no pass that ran");
  return *r.handle;
}

// Gives a created texture its render texture on first use in the frame. It does nothing for an
// attachment the pass never set, and nothing for imported textures or those an earlier pass
// materialized, as they have a handle already; so clearBuffer clears once, before the first pass
// that uses the texture.
void RenderGraph::Materialize(TextureHandle texture) {
  if (!texture.IsValid()) return;
  TextureResource& r = textures_[static_cast<size_t>(texture.index_)];
  if (r.handle) return;
  Ref<RenderTexture> rt = RenderTexture::GetTemporary(r.desc.width, r.desc.height, r.desc.depthBufferBits, r.desc.colorFormat);
  // Listed so that the end of the frame, or the destructor, can give it back.
  pooled_.push_back(rt);
  if (rt->name() != r.desc.name) rt->SetName(r.desc.name);
  rt->SetFilterMode(r.desc.filterMode);
  rt->SetWrapMode(r.desc.wrapMode);
  if (r.desc.clearBuffer) {
    // In bands of rows through the rasteriser's tile runner, as a clear of the target would be. A
    // texture asked for without depth bits has no depth to clear.
    raster::RasterTarget whole;
    whole.color = rt->colorBuffer();
    whole.depth = r.desc.depthBufferBits > 0 ? rt->depthBuffer() : nullptr;
    whole.width = rt->width();
    whole.height = rt->height();
    whole.viewport = {0, 0, whole.width, whole.height};
    raster::Rasterizer::Clear(whole, whole.depth != nullptr, true, Color32(r.desc.clearColor), 1.0f);
  }
  // The slot's handle object is reused between frames unless something else still shares it;
  // repointing a shared one would change the texture under its other holder.
  if (!r.own || r.own.use_count() > 1) r.own = RTHandles::Alloc(Ref<RenderTexture>());
  // The handle was allocated around nothing, so owned_ is false and RTHandle::Release would not
  // destroy the pooled texture.
  r.own->rt_ = std::move(rt);
  r.own->name_ = r.desc.name;
  r.handle = r.own;
}

// Walks the passes from last to first, so that the reads of every later kept pass are known when a
// pass is judged. Say A writes X, B reads X and writes the imported back buffer, and C writes Y,
// which nothing reads: C is dropped, B is kept and marks X, and so A is kept. A write does not
// take a mark away, so all earlier writers of a marked texture stay.
void RenderGraph::Cull() {
  needed_.assign(textureCount_, 0);
  const auto writes = [](AccessFlags f) { return HasFlag(f, AccessFlags::Write); };
  const auto reads = [](AccessFlags f) { return HasFlag(f, AccessFlags::Read); };
  for (size_t i = passes_.size(); i > 0; --i) {
    internal::RenderGraphPass& p = *passes_[i - 1];
    // These passes have effects beyond their textures or asked to stay, so they are kept whatever
    // they write.
    bool keep = !p.allowCulling || p.allowGlobalState || !p.globalsAfter.empty();
    const auto wanted = [&](TextureHandle t) {
      const size_t index = static_cast<size_t>(t.index_);
      return textures_[index].imported || needed_[index] != 0;
    };
    if (p.color.IsValid() && writes(p.colorAccess)) keep = keep || wanted(p.color);
    if (p.depth.IsValid() && writes(p.depthAccess)) keep = keep || wanted(p.depth);
    for (const auto& [t, flags] : p.textures) keep = keep || (writes(flags) && wanted(t));
    p.culled = !keep;
    // The reads of a dropped pass are not marked, so passes that fed only that one can be dropped
    // too.
    if (!keep) continue;
    // An attachment counts as read only when its access flags include Read; one declared as Write
    // alone does not ask for its earlier contents.
    if (p.color.IsValid() && reads(p.colorAccess)) needed_[static_cast<size_t>(p.color.index_)] = 1;
    if (p.depth.IsValid() && reads(p.depthAccess)) needed_[static_cast<size_t>(p.depth.index_)] = 1;
    for (const auto& [t, flags] : p.textures) {
      if (reads(flags)) needed_[static_cast<size_t>(t.index_)] = 1;
    }
  }
}

// Runs one pass: makes its textures, binds the attachments, calls the render function and then
// sets the globals. A pass that cannot run is logged and skipped, and the frame goes on.
void RenderGraph::Execute(int index) {
  internal::RenderGraphPass& p = *passes_[static_cast<size_t>(index)];
  if (!p.hasRenderFunc()) {
    Debug::LogError("RenderGraph '" + name_ + "': the pass '" + p.name + "' has no render function; skipped");
    return;
  }
  if (p.culled) return;
  if (!p.color.IsValid() && !p.depth.IsValid()) {
    Debug::LogError("RenderGraph '" + name_ + "': the raster pass '" + p.name + "' has no attachment; skipped");
    return;
  }
  Materialize(p.color);
  Materialize(p.depth);
  // Declared textures are made even if no earlier pass wrote them, so that the render function can
  // resolve them.
  for (const auto& [t, flags] : p.textures) Materialize(t);
  const Ref<RenderTexture> color = p.color.IsValid() ? Resolve(p.color).rt() : Ref<RenderTexture>();
  const Ref<RenderTexture> depth = p.depth.IsValid() ? Resolve(p.depth).rt() : Ref<RenderTexture>();
  // A handle can be valid while its texture is gone: an imported RTHandle may have been released
  // after it was recorded.
  if ((p.color.IsValid() && !color) || (p.depth.IsValid() && !depth)) {
    Debug::LogError("RenderGraph '" + name_ + "': an attachment of the pass '" + p.name + "' was released; skipped");
    return;
  }
  GraphicsDevice& device = GraphicsDevice::Get();
  // A pass with only a depth attachment binds that texture as the colour target too.
  device.SetRenderTarget(AsDeviceTarget(color ? color : depth), depth);
  // Without a depth attachment depth is switched off, and one declared without Write is set
  // read-only, to hold the pass to what it declared.
  if (!depth) {
    device.SetDepthAccess(DepthAccess::None);
  } else if (!HasFlag(p.depthAccess, AccessFlags::Write)) {
    device.SetDepthAccess(DepthAccess::ReadOnly);
  }
  RasterCommandBuffer cmd(*this, index);
  RasterGraphContext context{cmd};
  // An exception ends this render function only. If it left Execute, the remaining passes and the
  // clean-up in EndRecordingAndExecute would be skipped.
  try {
    p.Run(context);
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
  for (const auto& [t, id] : p.globalsAfter) {
    // The texture need not be an attachment or a declared texture of this pass, so it may not have
    // been made yet.
    Materialize(t);
    Shader::SetGlobalTexture(id, Resolve(t).texture());
  }
}

void RenderGraph::EndRecordingAndExecute() {
  CheckRecording("EndRecordingAndExecute");
  Cull();
  // Resolve works only from here on, and CheckRecording now refuses calls such as CreateTexture
  // from inside a render function.
  phase_ = Phase::Executing;
  for (size_t i = 0; i < passes_.size(); ++i) Execute(static_cast<int>(i));
  // The last pass may have left depth off or read-only, which must not carry over to drawing after
  // the graph.
  GraphicsDevice::Get().SetDepthAccess(DepthAccess::ReadWrite);
  for (const Ref<RenderTexture>& rt : pooled_) RenderTexture::ReleaseTemporary(rt);
  pooled_.clear();
  for (auto& pass : passes_) {
    pass->Recycle();
    // Pass objects are kept for reuse instead of being destroyed.
    freePasses_.push_back(std::move(pass));
  }
  passes_.clear();
  for (size_t i = 0; i < textureCount_; ++i) {
    TextureResource& r = textures_[i];
    // Lets go of imported handles; a created texture's handle object lives on in own.
    r.handle.reset();
    if (r.own) r.own->rt_.reset();  // the pooled texture is the pool's again
  }
  // Only the counts go back to 0; the vectors keep their elements for the next frame.
  textureCount_ = 0;
  listCount_ = 0;
  phase_ = Phase::Idle;
  g_current = nullptr;
}

void RenderGraph::DrawRendererList(int passIndex, RendererListHandle list) {
  const internal::RenderGraphPass& p = *passes_[static_cast<size_t>(passIndex)];
  // A list the pass did not declare throws, which Execute logs, ending the render function there.
  if (!IsValid(list) || std::find_if(p.rendererLists.begin(), p.rendererLists.end(), [&](const RendererListHandle& h) {
                          return h.frame_ == list.frame_ && h.index_ == list.index_;
                        }) == p.rendererLists.end()) {
    throw InvalidOperationException("DrawRendererList: the pass '" + p.name + "' did not declare this renderer list");
  }
  const RendererListParams& params = lists_[static_cast<size_t>(list.index_)];
  // The culled camera comes first, and the sorting camera is used only when there is none. Without
  // a live camera nothing is drawn and nothing is logged.
  Camera* camera = params.cullingResults.camera != nullptr ? params.cullingResults.camera : params.drawSettings.sortingSettings.camera;
  if (camera == nullptr || camera->IsDestroyed()) return;
  const FilteringSettings& f = params.filteringSettings;
  internal::DrawFilter filter;
  filter.layerMask = f.layerMask;
  filter.renderingLayerMask = f.renderingLayerMask;
  filter.minQueue = f.renderQueueRange.lowerBound;
  filter.maxQueue = f.renderQueueRange.upperBound;
  drawList_.Collect(*camera, filter);
  const SortingCriteria criteria = params.drawSettings.sortingSettings.criteria;
  // BackToFront wins when both distance bits are set. CommonOpaque (59 = 32+16+8+2+1) sorts by
  // queue, then near first; CommonTransparent (23 = 16+4+2+1) by queue, then far first.
  const internal::DrawDistanceOrder order = HasFlag(criteria, SortingCriteria::BackToFront)            ? internal::DrawDistanceOrder::BackToFront
                                            : HasFlag(criteria, SortingCriteria::QuantizedFrontToBack) ? internal::DrawDistanceOrder::FrontToBack
                                                                                                       : internal::DrawDistanceOrder::None;
  drawList_.Sort(HasFlag(criteria, SortingCriteria::RenderQueue), order);

  // Replaces any matrices the render function set earlier in the pass.
  GraphicsDevice::Get().SetViewProjection(camera->worldToCameraMatrix(), camera->projectionMatrix());
  internal::SetCameraLighting(*camera);
  const DrawingSettings& settings = params.drawSettings;
  const Ref<Material>& overrideMaterial = settings.overrideMaterial;
  for (size_t i = 0; i < drawList_.size(); ++i) {
    const Material& material = drawList_.material(i);
    const Ref<Shader> shader = material.shader();
    if (!shader) continue;
    for (int t = 0; t < DrawingSettings::maxShaderPasses; ++t) {
      const ShaderTagId& tag = settings.GetShaderPassName(t);
      // Skipped rather than ending the loop, since tags may be set with gaps, such as at 0 and 3
      // only.
      if (tag.isNone()) continue;
      const int shaderPass = shader->FindPass(tag.name);
      if (shaderPass < 0 || !material.GetShaderPassEnabled(tag.name)) continue;
      if (overrideMaterial) {
        drawList_.Draw(i, *camera, *overrideMaterial, settings.overrideMaterialPassIndex);
        // Without this, a material with passes for two of the tags would draw the override twice.
        break;
      }
      drawList_.Draw(i, *camera, material, shaderPass);
    }
  }
}

}  // namespace engine
