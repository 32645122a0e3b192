// The flow a layer-highlighting feature records, end to end: a mask of the chosen layer drawn with
// an override material against the camera's depth (read only), a composite of the camera colour
// and the mask into a texture of the frame, and a blit pass of it back into the camera colour,
// which the intermediate texture carries to the camera's target.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/pipeline/Blitter.h"
#include "platform/engine/render/pipeline/RenderingUtils.h"
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"
#include "platform/engine/render/pipeline/UniversalRenderer.h"
#include "tests/platform/engine/render/RenderTestSupport.h"
#include "tests/platform/engine/render/pipeline/PipelineTestSupport.h"

namespace engine {
namespace {

using test_support::kBlue;
using test_support::kGreen;

// Writes u and v into the first two varyings, where CompositeFragment reads them back as v[0] and
// v[1]. The pass must therefore declare a varyingCount of 2.
void CompositeVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  out.position = c.objectToClip * Vector4(in.position.x, in.position.y, in.position.z, 1.0f);
  out.varyings[0] = in.uv.x, out.varyings[1] = in.uv.y;
}

// The overlay colour where the mask is set, the camera colour elsewhere.
void CompositeFragment(const void* context, const float* v, float* rgba) {
  const auto& c = *static_cast<const ShaderContext*>(context);
  // textures[0] is the mask because it is the first texture registered after _MainTex. Point
  // sampling returns a stored texel unblended, so no in-between values arise along the mask's
  // edge.
  const Color mask = SamplePixels(c.textures[0].pixels, {v[0], v[1]}, FilterMode::Point, TextureWrapMode::Clamp);
  const Color source = SamplePixels(c.mainTexture, {v[0], v[1]}, FilterMode::Point, TextureWrapMode::Clamp);
  const Vector4 overlay = c.values[0];
  // The mask pass clears to red 0 and draws in white, red 1, so 0.5 separates the two cleanly.
  const bool masked = mask.r > 0.5f;
  rgba[0] = masked ? overlay.x : source.r;
  rgba[1] = masked ? overlay.y : source.g;
  rgba[2] = masked ? overlay.z : source.b;
  rgba[3] = masked ? overlay.w : source.a;
}

// Records mask, composite and copy back as three graph passes linked by the textures they read and
// write. It owns both materials, since the composite pass carries a bare pointer that must stay
// valid until the graph has executed.
class OverlayPass final : public ScriptableRenderPass {
 public:
  OverlayPass(int layers, Ref<Material> mask, Ref<Material> composite)
      : layers_(layers), mask_(std::move(mask)), composite_(std::move(composite)) {
    // By this event the opaque quads are in the depth buffer, which the mask needs in order to
    // leave out what they hide.
    SetRenderPassEvent(RenderPassEvent::BeforeRenderingSkybox);
    ConfigureInput(ScriptableRenderPassInput::Depth);
    // RecordRenderGraph gives up when the active target is the back buffer, so the camera has to
    // render into a texture of its own first.
    SetRequiresIntermediateTexture(true);
  }

  void RecordRenderGraph(RenderGraph& graph, ContextContainer& frameData) override {
    auto& resources = frameData.Get<UniversalResourceData>();
    auto& cameraData = frameData.Get<UniversalCameraData>();
    auto& renderingData = frameData.Get<UniversalRenderingData>();
    auto& lightData = frameData.Get<UniversalLightData>();
    // Leaves the frame without an overlay rather than recording passes that have no camera colour
    // texture to read from.
    if (resources.isActiveTargetBackBuffer || !resources.activeColorTexture.IsValid()) return;
    const TextureHandle color = resources.activeColorTexture;
    RenderTextureDescriptor desc = cameraData.cameraTargetDescriptor;
    // Both textures made from this description hold colour alone; the mask pass borrows the
    // camera's depth, which fits because the size is the camera target's.
    desc.depthBufferBits = 0;
    const TextureHandle mask = UniversalRenderer::CreateRenderGraphTexture(graph, desc, "Mask", true);
    {
      RendererListHandle* list = nullptr;
      auto builder = graph.AddRasterRenderPass<RendererListHandle>("Overlay Mask", list);
      // The tag selects renderers by their own material's passes; the override set next changes
      // what they are drawn with, not which ones are chosen.
      DrawingSettings drawing = RenderingUtils::CreateDrawingSettings(
          {ShaderTagId("Unlit")}, renderingData, cameraData, lightData, cameraData.defaultOpaqueSortFlags);
      drawing.overrideMaterial = mask_;
      *list = graph.CreateRendererList(RendererListParams(
          renderingData.cullResults, drawing, FilteringSettings(RenderQueueRange::opaque(), layers_)));
      builder.UseRendererList(*list);
      builder.SetRenderAttachment(mask, 0, AccessFlags::Write);
      // The red quad meets the depth it wrote itself, so the mask's depth test has to pass on
      // equal values, while the nearer blue quad still rejects it.
      builder.SetRenderAttachmentDepth(resources.activeDepthTexture, AccessFlags::Read);
      builder.SetRenderFunc([](RendererListHandle& l, RasterGraphContext& context) {
        // Clears colour but not depth: clearing depth too would let the hidden column of the quad
        // into the mask.
        context.cmd.ClearRenderTarget(false, true, Color(0, 0, 0, 1));
        context.cmd.DrawRendererList(l);
      });
    }
    const TextureHandle composite =
        UniversalRenderer::CreateRenderGraphTexture(graph, desc, "Composite", false, FilterMode::Bilinear);
    struct CompositeData {
      TextureHandle source;
      TextureHandle mask;
      Material* material = nullptr;
    };
    // The graph supplies the storage and sets this pointer; what is filled in now is handed to the
    // render function when the graph executes.
    CompositeData* data = nullptr;
    auto builder = graph.AddRasterRenderPass<CompositeData>("Overlay Composite", data);
    *data = {color, mask, composite_.get()};
    builder.UseTexture(color, AccessFlags::Read);
    // Declaring the read also keeps the mask pass alive, as the graph culls passes whose results
    // nothing reads.
    builder.UseTexture(mask, AccessFlags::Read);
    // The result goes to a separate texture because the camera colour is being sampled in this
    // same pass.
    builder.SetRenderAttachment(composite, 0, AccessFlags::Write);
    // Without this permission the SetGlobalTexture call in the render function is refused.
    builder.AllowGlobalStateModification(true);
    builder.SetRenderFunc([](CompositeData& d, RasterGraphContext& context) {
      // The blit passes on just its source texture, so the mask reaches the shader as a global
      // under the property name the shader declares.
      context.cmd.SetGlobalTexture(Shader::PropertyToID("_TestOverlayMask"), d.mask);
      Blitter::BlitTexture(context.cmd, d.source, Vector4(1, 1, 0, 0), *d.material, 0);
    });
    // Scale 1 and offset 0 copy the image unchanged. This read is also what gives the composite
    // pass a consumer.
    graph.AddBlitPass(composite, color, Vector2(1, 1), Vector2(0, 0));
  }

 private:
  int layers_;
  Ref<Material> mask_;
  Ref<Material> composite_;
};

TEST(OverlayFlowTest, TheChosenLayerIsRecolouredThroughMaskCompositeAndBlitPasses) {
  test_support::RenderScope scope;
  ShaderPass pass;
  pass.name = "Composite";
  pass.state.cull = {0, {}};
  pass.state.depthTest = {8, {}};  // always
  pass.state.depthWrite = {0, {}};
  pass.vertex = CompositeVertex;
  pass.fragment = CompositeFragment;
  pass.varyingCount = 2;
  using Kind = ShaderProperty::Kind;
  // Registration has to come before the Shader::Find below. The property order fixes the slots
  // used by CompositeFragment: the mask becomes textures[0] and the colour values[0]. That
  // colour's default, opaque green, is never overridden, hence kGreen in the expected row.
  Shader::Register(Ref<Shader>(std::make_shared<Shader>(
      "Test/OverlayComposite", std::vector<ShaderPass>{pass},
      std::vector<ShaderProperty>{{"_MainTex", Kind::Texture, 0, {}},
                                  {"_TestOverlayMask", Kind::Texture, 0, {}},
                                  {"_OverlayColor", Kind::Color, 0, {0, 1, 0, 1}}})));
  Ref<Material> white = Material::Create(Shader::Find("Headless/UnlitColor"));
  white->SetColor(Color(1, 1, 1, 1));
  // 1 << 5 is the mask bit of layer 5, the layer given to the red quad.
  const auto overlay = std::make_shared<OverlayPass>(1 << 5, white, Material::Create(Shader::Find("Test/OverlayComposite")));

  const Ref<GameObject> cameraObject = GameObject::Create("Camera");
  const Ref<Camera> camera = cameraObject->AddComponent<Camera>();
  camera->SetTargetTexture(RenderTexture::Create(4, 2, 24));
  camera->SetClearFlags(CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(Color(0, 0, 0, 1));
  camera->SetOrthographic(true);
  // Half the view height is 1, so the view is 2 units high and, at 4 by 2 pixels, 4 units wide:
  // one pixel per unit, with x running from -2 to 2.
  camera->SetOrthographicSize(1.0f);
  // Left half: a red quad on the highlighted layer, but behind a blue one over its left column;
  // right half: a blue quad on the default layer.
  const auto quad = [](float x, float z, float width, int layer, Color color) {
    const Ref<GameObject> go = GameObject::Create("Quad");
    go->SetLayer(layer);
    // The quads differ in x and z alone and are 2 units high, filling the view from top to bottom,
    // so both pixel rows come out the same.
    go->transform()->SetPosition(Vector3(x, 0, z));
    go->transform()->SetLocalScale(Vector3(width, 2, 1));
    go->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Quad));
    Ref<Material> m = Material::Create(Shader::Find("Headless/UnlitColor"));
    m->SetColor(color);
    go->AddComponent<MeshRenderer>()->SetSharedMaterials({m});
  };
  // Centre -1 and width 2 cover x from -2 to 0, columns 0 and 1. The next quad covers column 0
  // from z 2, nearer to the camera, and the last one columns 2 and 3.
  quad(-1.0f, 3.0f, 2.0f, 5, Color(1, 0, 0, 1));
  quad(-1.5f, 2.0f, 1.0f, 0, Color(0, 0, 1, 1));
  quad(1.0f, 3.0f, 2.0f, 0, Color(0, 0, 1, 1));

  Ref<test_support::CountingFeature> feature = ScriptableObject::CreateInstance<test_support::CountingFeature>();
  feature->passes = {overlay};
  Ref<UniversalRenderPipelineAsset> asset = ScriptableObject::CreateInstance<UniversalRenderPipelineAsset>();
  Ref<ScriptableRendererData> data = ScriptableObject::CreateInstance<ScriptableRendererData>();
  data->rendererFeatures() = {feature};
  asset->rendererDataList() = {data};
  // The feature, its renderer data and the asset are linked before the pipeline is created from
  // them, and the pipeline must be set before the camera renders.
  RenderPipeline::SetPipeline(asset->CreatePipeline());
  camera->Render();
  // The hidden column of the red quad fails the depth test in the mask: it stays blue.
  const std::vector<Color32> expected = {kBlue, kGreen, kBlue, kBlue};
  const Color32* pixels = camera->targetTexture()->colorBuffer();
  EXPECT_EQ(std::vector<Color32>(pixels, pixels + 4), expected);
  EXPECT_EQ(std::vector<Color32>(pixels + 4, pixels + 8), expected);
}

}  // namespace
}  // namespace engine
