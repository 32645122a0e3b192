/*
 * Draws the objects of the chosen layers into a mask, combines that mask with the camera colour in
 * a second texture, and copies the outcome back over the camera colour. Create makes the pass,
 * AddRenderPasses queues it, and recording adds those three steps to the render graph. The
 * settings pick one of two material pairs at recording time. With the alternate pair, the
 * composite step also builds a ring texture on the CPU while it executes, and writes the target
 * itself where the sizes allow, leaving the shader draw as the fallback.
 */
#include "app/viewport/render/OverlayRendererFeature.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "app/viewport/render/OverlayOutlineShaders.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "platform/engine/core/InputStamp.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/pipeline/Blitter.h"
#include "platform/engine/render/pipeline/CoreUtils.h"
#include "platform/engine/render/pipeline/FrameData.h"
#include "platform/engine/render/pipeline/RTHandle.h"
#include "platform/engine/render/pipeline/RenderGraph.h"
#include "platform/engine/render/pipeline/RenderingUtils.h"
#include "platform/engine/render/pipeline/ScriptableRenderer.h"
#include "platform/engine/render/pipeline/UniversalRenderer.h"

namespace appweave {

namespace {

namespace values = ViewportRenderValues;

// Carries the recorded choices to the render callback, which captures nothing and so sees only
// this data.
struct MaskPassData {
  engine::RendererListHandle List;
  engine::Color ClearColor;
};

// Material and RingBuilder are plain pointers, so the pass object and its materials must stay
// alive until the graph has executed. A null RingBuilder doubles as the switch that sends the
// callback straight to the shader draw.
struct CompositePassData {
  engine::TextureHandle Source;
  engine::TextureHandle Mask;
  engine::Material* Material = nullptr;
  int MaskPropertyId = 0;
  // Composite B: the pass that builds the ring, with the ring's width and texel size.
  OverlayRenderPass* RingBuilder = nullptr;
  float RingWidth = 0.0f;
  engine::Vector4 RingTexel;
};

// Gives an empty reference when no shader has that name; Record tests for this before it uses a
// material.
engine::Ref<engine::Material> MaterialOf(std::string_view shaderName) {
  const engine::Ref<engine::Shader> shader = engine::Shader::Find(shaderName);
  return shader ? engine::Material::Create(shader) : engine::Ref<engine::Material>();
}

}  // namespace

// The id is looked up on the first call and kept in the static, as in the four functions below.
int OverlayRenderPass::MaskTextureIdA() {
  static const int id = engine::Shader::PropertyToID(values::kOverlayMaskTextureA);
  return id;
}

int OverlayRenderPass::MaskTextureIdB() {
  static const int id = engine::Shader::PropertyToID(values::kOverlayMaskTextureB);
  return id;
}

int OverlayRenderPass::TexelSizeId() {
  static const int id = engine::Shader::PropertyToID(values::kOverlayTexelProperty);
  return id;
}

// The alternate value is composite B's ring width, hence the width property here.
int OverlayRenderPass::AlternateValueId() {
  static const int id = engine::Shader::PropertyToID(values::kOverlayWidthProperty);
  return id;
}

int OverlayRenderPass::RingTextureIdB() {
  static const int id = engine::Shader::PropertyToID(values::kOverlayRingTextureB);
  return id;
}

OverlayRenderPass::OverlayRenderPass(engine::RenderPassEvent event, int layers, std::shared_ptr<OverlaySettings> settings)
    : settings_(std::move(settings)) {
  SetRenderPassEvent(event);
  // Register adds all four shaders at once, so finding composite A stands for the others and a
  // second pass does not register them again.
  if (!engine::Shader::Find(values::kOverlayCompositeShaderA)) OverlayOutlineShaders::Register();
  CompositeMaterialA = MaterialOf(values::kOverlayCompositeShaderA);
  CompositeMaterialB = MaterialOf(values::kOverlayCompositeShaderB);
  MaskMaterialB = MaterialOf(values::kOverlayMaskShaderB);
  MaskMaterialA = MaterialOf(values::kOverlayMaskShaderA);
  filtering_ = engine::FilteringSettings(engine::RenderQueueRange::opaque(), layers, 0xFFFFFFFFu, 0);
  for (std::string_view tag : values::kOverlayShaderTags) shaderTags_.emplace_back(std::string(tag));
  // The mask shaders test against scene depth, so the pass asks for it.
  ConfigureInput(engine::ScriptableRenderPassInput::Depth);
  // Record gives up when the active target is the back buffer; asking for an intermediate texture
  // is what lets the effect run.
  SetRequiresIntermediateTexture(true);
}

OverlayRenderPass::~OverlayRenderPass() = default;

void OverlayRenderPass::Dispose() {
  for (engine::Ref<engine::Material>* m : {&CompositeMaterialA, &CompositeMaterialB, &MaskMaterialB, &MaskMaterialA}) {
    engine::CoreUtils::Destroy(*m);
  }
}

// Dereferences the material unchecked, so it may be called only after Record has found it present.
// The array order must match the property names, since the shader reads these values by position:
// with CompositeValue1 = 2, CompositeValue3 = 25 and an opaque colour, the outline is blended by 2
// * 25 / 100 = 0.5.
void OverlayRenderPass::UpdateCompositeMaterialA() {
  engine::Material& m = *CompositeMaterialA;
  const OverlaySettings& s = *settings_;
  m.SetColor(values::kOverlayColorProperty, s.OverlayColor);
  const float composite[6] = {s.CompositeValue1, s.CompositeValue2, s.CompositeValue3,
                              s.CompositeValue4, s.CompositeValue5, s.CompositeValue6};
  for (size_t i = 0; i < 6; ++i) m.SetFloat(values::kOverlayCompositeValues[i], composite[i]);
}

// Folds the inputs into one number, so that a changed input shows as a changed stamp. A new
// setting that affects the drawing has to be added here too, or a change to it would leave the
// stamp as it was.
bool OverlayRenderPass::InputStamp(std::uint64_t& stamp) const {
  // Every value the drawing reads of the settings.
  const OverlaySettings& s = *settings_;
  engine::InputStamp h;
  h.Add(s.OverlayColor).Add(s.MaskClearColor);
  for (const float f : {s.CompositeValue1, s.AlternateValue, s.CompositeValue2, s.CompositeValue3, s.CompositeValue4,
                        s.CompositeValue5, s.CompositeValue6}) {
    h.Add(f);
  }
  h.Add(static_cast<int>(s.MaskFormat)).Add(static_cast<int>(s.MaskFilter)).Add(s.MaskPassIndex);
  h.Add(s.UseAlternateComposite).Add(s.EnableDynamicBatching).Add(s.EnableInstancing).Add(DirectComposite);
  for (const engine::Ref<engine::Material>* m : {&CompositeMaterialA, &CompositeMaterialB, &MaskMaterialB, &MaskMaterialA}) {
    // Materials count by address: replacing one changes the stamp, while editing its properties
    // does not. The properties Record fills from the settings are covered by the values added
    // above.
    h.Add(static_cast<const void*>(m->get()));
  }
  stamp = h.value();
  return true;
}

void OverlayRenderPass::RecordRenderGraph(engine::RenderGraph& renderGraph, engine::ContextContainer& frameData) {
  Record(renderGraph, frameData, settings_->UseAlternateComposite);
}

// Each early return comes before anything is added to the graph, so a frame gets either all three
// steps or none.
void OverlayRenderPass::Record(engine::RenderGraph& graph, engine::ContextContainer& frameData, bool alternate) {
  const engine::Ref<engine::Material>& composite = alternate ? CompositeMaterialB : CompositeMaterialA;
  const engine::Ref<engine::Material>& maskMaterial = alternate ? MaskMaterialB : MaskMaterialA;
  if (!composite || !maskMaterial) return;
  auto& resources = frameData.Get<engine::UniversalResourceData>();
  auto& cameraData = frameData.Get<engine::UniversalCameraData>();
  auto& renderingData = frameData.Get<engine::UniversalRenderingData>();
  auto& lightData = frameData.Get<engine::UniversalLightData>();
  if (resources.isActiveTargetBackBuffer) return;
  if (!alternate) UpdateCompositeMaterialA();
  const engine::TextureHandle color = resources.activeColorTexture;
  if (!color.IsValid()) return;
  const OverlaySettings& s = *settings_;

  engine::RenderTextureDescriptor maskDesc = cameraData.cameraTargetDescriptor;
  // The alternate mask keeps the camera target's colour format; only the other one takes its
  // format from the settings.
  if (!alternate) maskDesc.colorFormat = s.MaskFormat;
  // The mask holds colour only, with one sample per texel, so that the composite can read it as a
  // plain texture. Depth testing uses the camera's own depth, attached below.
  maskDesc.depthBufferBits = 0;
  maskDesc.msaaSamples = 1;
  const engine::TextureHandle mask = engine::UniversalRenderer::CreateRenderGraphTexture(
      graph, maskDesc, "OverlayMask", true, alternate ? engine::FilterMode::Point : s.MaskFilter);
  {
    MaskPassData* data = nullptr;
    auto builder = graph.AddRasterRenderPass<MaskPassData>("Overlay Mask", data);
    engine::DrawingSettings drawing = engine::RenderingUtils::CreateDrawingSettings(
        shaderTags_, renderingData, cameraData, lightData, cameraData.defaultOpaqueSortFlags);
    drawing.overrideMaterial = maskMaterial;
    drawing.overrideMaterialPassIndex = alternate ? 0 : s.MaskPassIndex;
    drawing.enableDynamicBatching = s.EnableDynamicBatching;
    drawing.enableInstancing = s.EnableInstancing;
    // Limits the mask to culled objects in the opaque queue range, on the constructor's layers,
    // whose shaders carry one of the tags.
    data->List = graph.CreateRendererList(engine::RendererListParams(renderingData.cullResults, drawing, filtering_));
    data->ClearColor = alternate ? engine::Color(0.0f, 0.0f, 0.0f, 1.0f) : s.MaskClearColor;
    builder.UseRendererList(data->List);
    builder.SetRenderAttachment(mask, 0, engine::AccessFlags::Write);
    // With the scene's depth attached, the mask shader's LessEqual test drops fragments behind
    // what that depth holds, so hidden parts of an object leave no mask. Without a valid depth
    // texture the mask is still drawn, with no depth attachment.
    if (resources.activeDepthTexture.IsValid()) {
      builder.SetRenderAttachmentDepth(resources.activeDepthTexture,
                                       alternate ? engine::AccessFlags::Read : engine::AccessFlags::Write);
    }
    builder.SetRenderFunc([](MaskPassData& pass, engine::RasterGraphContext& context) {
      // Clears colour but not depth: the depth attachment belongs to the camera, and the draw that
      // follows tests against it.
      context.cmd.ClearRenderTarget(false, true, pass.ClearColor);
      context.cmd.DrawRendererList(pass.List);
    });
  }

  // The composite reads the camera colour, so it cannot write to it in the same pass; it gets a
  // target of its own, copied back at the end.
  engine::RenderTextureDescriptor compositeDesc = cameraData.cameraTargetDescriptor;
  compositeDesc.depthBufferBits = 0;
  compositeDesc.msaaSamples = 1;
  // Names of up to 15 characters are kept without allocating, frame after frame.
  const engine::TextureHandle target = engine::UniversalRenderer::CreateRenderGraphTexture(
      graph, compositeDesc, "OverlayResult", false, engine::FilterMode::Bilinear);
  CompositePassData* data = nullptr;
  auto builder = graph.AddRasterRenderPass<CompositePassData>("Overlay Composite", data);
  *data = {color, mask, composite.get(), alternate ? MaskTextureIdB() : MaskTextureIdA(), nullptr, 0.0f, engine::Vector4()};
  if (alternate) {
    composite->SetColor(values::kOverlayColorProperty, s.OverlayColor);
    composite->SetFloat(AlternateValueId(), s.AlternateValue);
    // At least 1, so that a zero-sized target does not divide by zero. The ring width counts
    // camera texels: width 2 on a 1920 wide target spans 2 / 1920 * 1920 = 2 texels of an equally
    // wide mask, but 1 texel of a mask 960 wide.
    const float w = static_cast<float>(std::max(1, cameraData.cameraTargetDescriptor.width));
    const float h = static_cast<float>(std::max(1, cameraData.cameraTargetDescriptor.height));
    const engine::Vector4 texel(1.0f / w, 1.0f / h, 0.0f, 0.0f);
    composite->SetVector(TexelSizeId(), texel);
    data->RingBuilder = this;
    data->RingWidth = s.AlternateValue;
    data->RingTexel = texel;
  }
  builder.UseTexture(color, engine::AccessFlags::Read);
  builder.UseTexture(mask, engine::AccessFlags::Read);
  builder.SetRenderAttachment(target, 0, engine::AccessFlags::Write);
  // Needed because the callback sets the mask as a global texture.
  builder.AllowGlobalStateModification(true);
  builder.SetRenderFunc([](CompositePassData& pass, engine::RasterGraphContext& context) {
    context.cmd.SetGlobalTexture(pass.MaskPropertyId, pass.Mask);
    if (pass.RingBuilder != nullptr) {
      // The ring is built here and not in Record because the mask has no pixels until the mask
      // pass has executed.
      const engine::Ref<engine::Texture> maskTexture = static_cast<const engine::RTHandle&>(pass.Mask).texture();
      const engine::Ref<engine::Texture> colour = static_cast<const engine::RTHandle&>(pass.Source).texture();
      if (maskTexture) {
        const OverlayOutlineShaders::TexelBox box = pass.RingBuilder->BuildRing(*maskTexture, pass.RingWidth, pass.RingTexel);
        // A direct composite has already filled the whole target, so drawing as well would only
        // repeat the work. Otherwise the blit below runs, and its shader can read the ring just
        // built.
        if (colour && pass.RingBuilder->CompositeDirectly(*colour, *maskTexture, box)) return;
      }
    }
    engine::Blitter::BlitTexture(context.cmd, pass.Source, kScaleBias, *pass.Material, 0);
  });
  graph.AddBlitPass(target, color, engine::Vector2(1.0f, 1.0f), engine::Vector2(0.0f, 0.0f));
}

// Keeps one ring texture from frame to frame and replaces it only when the mask's size changes.
// The scratch remembers the buffer and size of the last build, so a replaced texture is cleared
// whole, while a kept one has only its last written box cleared. An empty mask gives an empty box.
OverlayOutlineShaders::TexelBox OverlayRenderPass::BuildRing(const engine::Texture& mask, float width, engine::Vector4 texel) {
  const engine::PixelView view = mask.SampleView();
  if (view.empty() || !CompositeMaterialB) return {};
  if (!ring_ || ring_->width() != view.width || ring_->height() != view.height) {
    ring_ = engine::RenderTexture::Create(view.width, view.height, 0);
    ring_->SetName("OverlayRing");
  }
  const OverlayOutlineShaders::TexelBox box =
      OverlayOutlineShaders::BuildRing(view, width, texel, ring_->colorBuffer(), ringScratch_);
  // Lets the shader path find the ring; composite B uses it only when its size equals the mask's
  // and otherwise searches the mask around each pixel.
  CompositeMaterialB->SetTexture(RingTextureIdB(), ring_);
  return box;
}

// Returns false before writing anything, so the caller can still draw the composite through the
// shader.
bool OverlayRenderPass::CompositeDirectly(const engine::Texture& colour, const engine::Texture& mask,
                                          const OverlayOutlineShaders::TexelBox& box) {
  if (!DirectComposite || !ring_ || !CompositeMaterialB) return false;
  const engine::PixelView source = colour.SampleView();
  const engine::PixelView maskView = mask.SampleView();
  engine::GraphicsDevice& device = engine::GraphicsDevice::Get();
  const engine::Ref<engine::RenderTexture> target = device.ResolvedColorTarget();
  // A viewport or scissor would confine a draw to part of the target, whereas the direct path
  // writes every row in full.
  if (source.empty() || !target || device.viewport().has_value() || device.scissor().has_value()) return false;
  const auto sized = [&](int w, int h) { return w == source.width && h == source.height; };
  // One texel index serves colour, mask, ring and target, so all four must be the same size: a 960
  // x 540 mask under a 1920 x 1080 colour goes to the shader. The target must also be a different
  // buffer from the source, as rows are copied between them with memcpy.
  if (!sized(maskView.width, maskView.height) || !sized(ring_->width(), ring_->height()) ||
      !sized(target->width(), target->height()) || target->colorBuffer() == source.pixels) {
    return false;
  }
  // Read back from the material, so both paths blend the same colour; the fallback equals the
  // shader property's opaque black default.
  const engine::Color overlay =
      CompositeMaterialB->FindColor(values::kOverlayColorProperty).value_or(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
  OverlayOutlineShaders::CompositeRing(source, ring_->colorBuffer(), box,
                                       engine::Vector4(overlay.r, overlay.g, overlay.b, overlay.a), target->colorBuffer());
  return true;
}

// Raises an event earlier than the pre-passes to that point and stores it back in PassEvent. The
// event and layers are handed over only here, so later changes to them need another Create, while
// the settings object is shared and read at each recording.
void OverlayRendererFeature::Create() {
  if (static_cast<int>(PassEvent) < static_cast<int>(engine::RenderPassEvent::BeforeRenderingPrePasses)) {
    PassEvent = engine::RenderPassEvent::BeforeRenderingPrePasses;
  }
  pass_ = std::make_shared<OverlayRenderPass>(PassEvent, ObjectLayers, Settings);
}

void OverlayRendererFeature::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
  renderer.EnqueuePass(pass_);
}

// Destroys the pass's materials only when disposing is true; the pass object itself stays
// referenced.
void OverlayRendererFeature::Dispose(bool disposing) {
  if (disposing && pass_) pass_->Dispose();
}

}  // namespace appweave
