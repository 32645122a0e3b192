/*
 * Renders tiny scenes through the universal pipeline and compares pixels, depth values, log
 * entries and feature counters with worked-out results. The fixture's helpers build a camera with
 * its own target, wrap features in an asset with one renderer per list, and install that asset's
 * pipeline as the current one. Passes made from lambdas either draw coloured rectangles or record
 * what the frame's resources look like at their event, while the counting feature records
 * creation, disposal and the cameras it was asked about. The current pipeline is shared state, so
 * a test installs the one it needs before rendering.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/pipeline/UniversalAdditionalCameraData.h"
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"
#include "platform/engine/runtime/ProfilerMarker.h"
#include "tests/platform/engine/render/RenderTestSupport.h"
#include "tests/platform/engine/render/pipeline/PipelineTestSupport.h"

namespace engine {
namespace {

using test_support::AddClearPass;
using test_support::CountingFeature;
using test_support::LambdaPass;
using test_support::kBlack;
using test_support::kBlue;
using test_support::kGreen;
using test_support::kMagenta;
using test_support::kRed;

class UniversalRenderPipelineTest : public ::testing::Test {
 protected:
  // A fixture member, so it is constructed before each test body and destroyed after the body's
  // own cameras, assets and pipelines have gone out of scope.
  test_support::RenderScope scope_;

  static Ref<Camera> MakeCamera(const std::string& name, int width, int height) {
    const Ref<GameObject> go = GameObject::Create(name);
    Ref<Camera> cam = go->AddComponent<Camera>();
    cam->SetTargetTexture(RenderTexture::Create(width, height, 24));
    cam->SetClearFlags(CameraClearFlags::SolidColor);
    // Opaque black matters: the expected rows use it for camera pixels that no pass or object
    // touched.
    cam->SetBackgroundColor(Color(0, 0, 0, 1));
    return cam;
  }

  // An asset of one renderer data per feature list.
  static Ref<UniversalRenderPipelineAsset> MakeAsset(const std::vector<std::vector<Ref<ScriptableRendererFeature>>>& renderers) {
    Ref<UniversalRenderPipelineAsset> asset = ScriptableObject::CreateInstance<UniversalRenderPipelineAsset>();
    for (const auto& features : renderers) {
      Ref<ScriptableRendererData> data = ScriptableObject::CreateInstance<ScriptableRendererData>();
      data->rendererFeatures() = features;
      // Position in this list is the renderer index, the number that SetRenderer and
      // SetDefaultRendererIndex refer to. {{}, {feature}} therefore gives a bare renderer 0 and a
      // renderer 1 with one feature.
      asset->rendererDataList().push_back(data);
    }
    return asset;
  }

  // Installs the asset's pipeline in place of the current one. The returned pointer lets a test
  // inspect or dispose the pipeline later, even after it has been replaced.
  static std::shared_ptr<UniversalRenderPipeline> Use(const Ref<UniversalRenderPipelineAsset>& asset) {
    std::shared_ptr<UniversalRenderPipeline> pipeline = asset->CreatePipeline();
    RenderPipeline::SetPipeline(pipeline);
    return pipeline;
  }

  static std::vector<Color32> Row(const Ref<RenderTexture>& rt, int y) {
    // Rows are stored one after another without gaps, so row 1 of a target 4 wide starts at
    // element 4. There is no bounds check: y must be at least 0 and below the target's height.
    const Color32* p = rt->colorBuffer() + static_cast<size_t>(y) * static_cast<size_t>(rt->width());
    return std::vector<Color32>(p, p + rt->width());
  }
};

TEST_F(UniversalRenderPipelineTest, FeaturePassesRunInEventThenRecordingOrderForTheCameraThatPickedTheirRenderer) {
  std::vector<std::string> log;
  Ref<CountingFeature> feature = ScriptableObject::CreateInstance<CountingFeature>();
  // Queued late pass first: the queue runs by event.
  feature->passes.push_back(std::make_shared<LambdaPass>(RenderPassEvent::AfterRenderingTransparents,
                                                         [&](RenderGraph& g, ContextContainer& f) {
                                                           AddClearPass(g, f, "late", Color(0, 1, 0, 1), Rect(0, 0, 2, 2), &log);
                                                         }));
  feature->passes.push_back(std::make_shared<LambdaPass>(RenderPassEvent::BeforeRenderingOpaques,
                                                         [&](RenderGraph& g, ContextContainer& f) {
                                                           AddClearPass(g, f, "early-a", Color(1, 0, 0, 1), Rect(0, 0, 4, 2), &log);
                                                           // Overlaps early-a in column 3, so blue survives
                                                           // there only if the two graph passes run in the
                                                           // order they were recorded.
                                                           AddClearPass(g, f, "early-b", Color(0, 0, 1, 1), Rect(3, 0, 1, 2), &log);
                                                         }));
  const Ref<Camera> picker = MakeCamera("Picker", 4, 2);
  const Ref<Camera> other = MakeCamera("Other", 4, 2);
  // The other camera is left without a choice and falls to renderer 0, which has no features and
  // so leaves its target black.
  GetUniversalAdditionalCameraData(*picker)->SetRenderer(1);
  const std::shared_ptr<UniversalRenderPipeline> pipeline = Use(MakeAsset({{}, {feature}}));
  // Features are made while the pipeline is created and installed, before a frame is rendered.
  EXPECT_EQ(feature->created, 1);

  // The marker's count may already hold samples from earlier renders, so the test measures the
  // difference: one sample for each of the two cameras.
  const int64_t samplesBefore = ProfilerMarker::SampleCount("UniversalRenderPipeline.RenderCamera");
  RenderPipeline::RenderFrame();
  EXPECT_EQ(ProfilerMarker::SampleCount("UniversalRenderPipeline.RenderCamera") - samplesBefore, 2);
  EXPECT_EQ(feature->cameras, std::vector<Camera*>{picker.get()});
  EXPECT_EQ(log, (std::vector<std::string>{"early-a", "early-b", "late"}));
  // Early-a paints columns 0 to 3 red, early-b turns column 3 blue, then late turns columns 0 and
  // 1 green. Running late first, as queued, would leave red, red, red, blue.
  const std::vector<Color32> picked = {kGreen, kGreen, kRed, kBlue};
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(Row(picker->targetTexture(), y), picked) << "row " << y;
    EXPECT_EQ(Row(other->targetTexture(), y), std::vector<Color32>(4, kBlack)) << "row " << y;
  }

  RenderPipeline::RenderFrame();  // asked again every frame, made once
  EXPECT_EQ(feature->cameras.size(), 2u);
  EXPECT_EQ(feature->created, 1);
  EXPECT_EQ(feature->disposed, 0);

  RenderPipeline::SetPipeline(nullptr);  // the pipeline changes: its features go
  // The local shared pointer keeps the pipeline object alive after its removal, so its disposed
  // state can still be read.
  EXPECT_TRUE(pipeline->disposed());
  EXPECT_EQ(feature->disposed, 1);
  EXPECT_TRUE(feature->lastDisposing);
  RenderPipeline::RenderFrame();  // the default pipeline asks no feature
  EXPECT_EQ(feature->cameras.size(), 2u);
}

TEST_F(UniversalRenderPipelineTest, IntermediateTextureTakesTheActiveTargetOffTheBackBufferUntilTheFinalCopy) {
  // On the back buffer a pass's pixel (0, 0) is the target's; on the intermediate texture it is the
  // camera's, copied to (2, 0) of the target.
  const std::vector<Color32> onBackBuffer = {kGreen, kMagenta, kBlack, kBlack};
  // The camera's area starts at column 0.5 x 4 = 2. Drawn on the back buffer, green replaces
  // magenta in column 0, outside that area; drawn on the intermediate texture, it arrives in
  // column 2 and column 0 stays magenta.
  const std::vector<Color32> onIntermediate = {kMagenta, kMagenta, kGreen, kBlack};
  struct Case {
    const char* name;
    bool requiresIntermediate;
    ScriptableRenderPassInput input;
    bool backBufferWhileDrawing;
    // A reference to one of the two rows above, which must outlive the case table.
    const std::vector<Color32>& firstRow;
  } cases[] = {
      {"nothing asked", false, ScriptableRenderPassInput::None, true, onBackBuffer},
      {"intermediate texture", true, ScriptableRenderPassInput::None, false, onIntermediate},
      {"depth input", false, ScriptableRenderPassInput::Depth, false, onIntermediate},
      {"colour input", false, ScriptableRenderPassInput::Color, false, onIntermediate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The camera covers the right half of a target filled with magenta.
    const Ref<Camera> camera = MakeCamera("Camera", 4, 2);
    camera->SetRect(Rect(0.5f, 0.0f, 0.5f, 1.0f));
    const Ref<RenderTexture> target = camera->targetTexture();
    std::fill_n(target->colorBuffer(), 8, kMagenta);
    std::vector<bool> seen;  // isActiveTargetBackBuffer while recording, then after the final copy
    bool depthCopy = false;
    auto drawing = std::make_shared<LambdaPass>(RenderPassEvent::BeforeRenderingOpaques, [&](RenderGraph& g, ContextContainer& f) {
      const auto& resources = f.Get<UniversalResourceData>();
      seen.push_back(resources.isActiveTargetBackBuffer);
      // The flag and the texture handles have to tell the same story, whichever target is active.
      EXPECT_EQ(resources.activeColorTexture == resources.backBufferColor, resources.isActiveTargetBackBuffer);
      AddClearPass(g, f, "green", Color(0, 1, 0, 1), Rect(0, 0, 1, 1), nullptr);
    });
    drawing->SetRequiresIntermediateTexture(c.requiresIntermediate);
    // Asking for depth or colour is enough to bring in the intermediate texture, even with the
    // explicit requirement left false, as the last two cases show.
    drawing->ConfigureInput(c.input);
    auto afterSkybox = std::make_shared<LambdaPass>(RenderPassEvent::AfterRenderingSkybox, [&](RenderGraph&, ContextContainer& f) {
      // Sampled after the skybox, because the depth copy has to be compared with what was asked
      // for while the frame is still being recorded.
      depthCopy = f.Get<UniversalResourceData>().cameraDepthTexture.IsValid();
    });
    auto last = std::make_shared<LambdaPass>(RenderPassEvent::AfterRendering, [&](RenderGraph&, ContextContainer& f) {
      seen.push_back(f.Get<UniversalResourceData>().isActiveTargetBackBuffer);
    });
    Ref<CountingFeature> feature = ScriptableObject::CreateInstance<CountingFeature>();
    // Listed in reverse of event order. Without sorting by event, the last pass would record first
    // and the cases with an intermediate texture would see true, false instead of false, true. The
    // lambdas hold references to this iteration's locals, so the render must happen within it.
    feature->passes = {last, afterSkybox, drawing};
    Use(MakeAsset({{feature}}));
    camera->Render();
    // The second entry is true in all four cases: by AfterRendering the active target is the back
    // buffer again, whether or not a copy was needed.
    EXPECT_EQ(seen, (std::vector<bool>{c.backBufferWhileDrawing, true}));
    EXPECT_EQ(depthCopy, c.input == ScriptableRenderPassInput::Depth);
    EXPECT_EQ(Row(target, 0), c.firstRow);
    // The green rectangle is one pixel high, so row 1 shows just the untouched magenta half and
    // the camera's cleared half, the same for both routes.
    EXPECT_EQ(Row(target, 1), (std::vector<Color32>{kMagenta, kMagenta, kBlack, kBlack}));
    Object::DestroyImmediate(camera->gameObject());
  }
}

TEST_F(UniversalRenderPipelineTest, DepthInputCopiesTheCameraDepthIntoTheGlobalTexture) {
  const Ref<Camera> camera = MakeCamera("Camera", 4, 2);
  camera->SetOrthographic(true);
  // With a half height of 1 and a 4 x 2 target, the view spans x from -2 to 2 and y from -1 to 1.
  // The quad, centred at x = -1 and 2 wide, fills columns 0 and 1.
  camera->SetOrthographicSize(1.0f);
  // A quad over the left half of the view, 2 m in front.
  const Ref<GameObject> quad = GameObject::Create("Quad");
  quad->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Quad));
  quad->AddComponent<MeshRenderer>()->SetSharedMaterials({Material::Create(Shader::Find("Headless/UnlitColor"))});
  quad->transform()->SetPosition(Vector3(-1, 0, 2));
  quad->transform()->SetLocalScale(Vector3(2, 2, 1));
  // The pass does nothing itself; its declared depth input is what makes the pipeline produce the
  // copy.
  auto reader = std::make_shared<LambdaPass>(RenderPassEvent::AfterRenderingOpaques, [](RenderGraph&, ContextContainer&) {});
  reader->ConfigureInput(ScriptableRenderPassInput::Depth);
  Ref<CountingFeature> feature = ScriptableObject::CreateInstance<CountingFeature>();
  feature->passes = {reader};
  Use(MakeAsset({{feature}}));
  camera->Render();
  const Ref<RenderTexture> depth = DynamicRefCast<RenderTexture>(Shader::GetGlobalTexture("_CameraDepthTexture"));
  // Stops here if the global is unset or is not a render texture, since the lines below
  // dereference it.
  ASSERT_TRUE(depth);
  ASSERT_EQ(depth->width(), 4);
  // Window depth of an orthographic view is linear: (z - near) / (far - near).
  constexpr float kTolDepth = 1e-6f;
  // The 2 is the quad's z, with the camera at the origin. With planes at 1 and 11, for instance,
  // the result would be 1 / 10 = 0.1.
  const float expected = (2.0f - camera->nearClipPlane()) / (camera->farClipPlane() - camera->nearClipPlane());
  EXPECT_NEAR(depth->depthBuffer()[0], expected, kTolDepth);
  EXPECT_NEAR(depth->depthBuffer()[1], expected, kTolDepth);
  EXPECT_EQ(depth->depthBuffer()[2], 1.0f);  // nothing drawn there
  // Element 7 is the last pixel, (3, 1), so the cleared far depth is checked in both rows.
  EXPECT_EQ(depth->depthBuffer()[7], 1.0f);
}

TEST_F(UniversalRenderPipelineTest, DrawsTheSceneAsTheDefaultPipelineWithAndWithoutAnIntermediateTexture) {
  const Ref<GameObject> cube = GameObject::Create("Cube");
  cube->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Cube));
  cube->AddComponent<MeshRenderer>()->SetSharedMaterials({Material::Create(Shader::Fallback())});
  cube->transform()->SetPositionAndRotation(Vector3(0, 0, 3), Quaternion::Euler(20, 30, 0));
  const Ref<GameObject> glass = GameObject::Create("Glass");
  glass->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Quad));
  Ref<Material> see = Material::Create(Shader::Find("Headless/VertexColor"));
  see->SetColor(Color(0, 0.5f, 1, 0.5f));
  // Puts the half-transparent quad in the transparent range, after opaque geometry, so the
  // comparison covers blending over the cube as well as plain drawing.
  see->SetRenderQueue(3000);
  glass->AddComponent<MeshRenderer>()->SetSharedMaterials({see});
  glass->transform()->SetPosition(Vector3(0.4f, 0.2f, 2));
  const Ref<GameObject> lineObject = GameObject::Create("Line");
  Ref<LineRenderer> line = lineObject->AddComponent<LineRenderer>();
  const Vector3 points[] = {{-1, -0.5f, 2.5f}, {1, 0.6f, 2.5f}};
  line->SetPositions(points);
  line->SetWidthMultiplier(0.1f);
  line->SetStartColor(Color(1, 1, 0, 1));
  line->SetEndColor(Color(1, 0, 0, 1));

  const Ref<Camera> camera = MakeCamera("Camera", 48, 32);
  const auto render = [&](CameraClearFlags flags) {
    // A known picture under the camera, for the clears that keep it.
    const Ref<RenderTexture> target = camera->targetTexture();
    // Red follows the pixel index and wraps at 256, so a copy shifted by a column or a row would
    // show up as differing pixels.
    for (int i = 0; i < 48 * 32; ++i) target->colorBuffer()[i] = Color32(static_cast<uint8_t>(i), 40, 90, 255);
    // The target is reused across renders, so depth left from the previous one must be wiped
    // before the next.
    std::fill_n(target->depthBuffer(), 48 * 32, 1.0f);
    camera->SetClearFlags(flags);
    camera->Render();
    return test_support::Pixels(target);
  };
  // Counts unequal pixels by index; b must be at least as long as a.
  const auto differing = [](const std::vector<Color32>& a, const std::vector<Color32>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] == b[i] ? 0 : 1;
    return count;
  };
  // The camera starts at column 12 of 48, so an intermediate texture has to be copied back at an
  // offset, with the left quarter untouched.
  camera->SetRect(Rect(0.25f, 0.0f, 0.75f, 1.0f));
  // Depth keeps the colours already in the target, so the known picture must still show through
  // wherever the scene draws nothing, including by way of the intermediate texture.
  for (CameraClearFlags flags : {CameraClearFlags::SolidColor, CameraClearFlags::Depth}) {
    // Reinstalls the default pipeline for the reference picture, since the previous turn of the
    // loop left a universal one in place.
    RenderPipeline::SetPipeline(nullptr);
    const std::vector<Color32> expected = render(flags);
    // After a colour clear, the 12 x 32 = 384 pixels outside the camera's area still differ from
    // black, so exceeding 400 takes pixels drawn by the scene. This keeps two empty pictures from
    // passing as equal.
    ASSERT_GT(differing(expected, std::vector<Color32>(expected.size(), Color32(0, 0, 0, 255))), 400);  // a scene
    Use(MakeAsset({{}}));
    EXPECT_EQ(differing(render(flags), expected), 0) << "no intermediate, clear " << static_cast<int>(flags);
    Ref<CountingFeature> feature = ScriptableObject::CreateInstance<CountingFeature>();
    auto pass = std::make_shared<LambdaPass>(RenderPassEvent::AfterRenderingOpaques, [](RenderGraph&, ContextContainer&) {});
    pass->SetRequiresIntermediateTexture(true);
    feature->passes = {pass};
    Use(MakeAsset({{feature}}));
    EXPECT_EQ(differing(render(flags), expected), 0) << "intermediate, clear " << static_cast<int>(flags);
  }
}

TEST_F(UniversalRenderPipelineTest, DirtyRendererDataRemakesItsFeaturesAndInactiveFeaturesAddNothing) {
  Ref<CountingFeature> feature = ScriptableObject::CreateInstance<CountingFeature>();
  Ref<CountingFeature> idle = ScriptableObject::CreateInstance<CountingFeature>();
  idle->SetActive(false);
  const Ref<UniversalRenderPipelineAsset> asset = MakeAsset({{feature, idle}});
  const std::shared_ptr<UniversalRenderPipeline> pipeline = Use(asset);
  const Ref<Camera> camera = MakeCamera("Camera", 2, 2);
  camera->Render();
  EXPECT_EQ(feature->cameras.size(), 1u);
  EXPECT_TRUE(idle->cameras.empty());
  // Being inactive stops a feature from being asked for passes, not from being created with its
  // renderer.
  EXPECT_EQ(idle->created, 1);

  // Marking the data dirty takes effect at the next render, which disposes and recreates both
  // features, the inactive one included, and then asks the active one as usual.
  asset->rendererDataList()[0]->SetDirty();
  camera->Render();
  EXPECT_EQ(feature->disposed, 1);
  EXPECT_EQ(feature->created, 2);
  EXPECT_EQ(idle->disposed, 1);
  EXPECT_EQ(idle->created, 2);
  EXPECT_EQ(feature->cameras.size(), 2u);
  camera->Render();
  // The dirty mark is used up by one remake; a further render keeps the features it has.
  EXPECT_EQ(feature->created, 2);

  pipeline->Dispose();
  pipeline->Dispose();  // once
  // One disposal came from the remake and one from the first Dispose; the second Dispose adds
  // nothing.
  EXPECT_EQ(feature->disposed, 2);
}

TEST_F(UniversalRenderPipelineTest, CameraWithoutSuchARendererUsesTheDefaultWithAWarning) {
  Ref<CountingFeature> first = ScriptableObject::CreateInstance<CountingFeature>();
  Ref<CountingFeature> second = ScriptableObject::CreateInstance<CountingFeature>();
  const Ref<UniversalRenderPipelineAsset> asset = MakeAsset({{first}, {second}});
  // The default is deliberately not index 0, so falling back to the default can be told apart from
  // falling back to the first renderer.
  asset->SetDefaultRendererIndex(1);
  Use(asset);
  const Ref<Camera> camera = MakeCamera("Camera", 2, 2);
  camera->Render();  // no additional data: the default
  EXPECT_EQ(second->cameras.size(), 1u);
  GetUniversalAdditionalCameraData(*camera)->SetRenderer(0);
  camera->Render();
  EXPECT_EQ(first->cameras.size(), 1u);
  // The asset has renderers 0 and 1, so index 7 names none; the camera is still drawn, by default
  // renderer 1.
  GetUniversalAdditionalCameraData(*camera)->SetRenderer(7);
  // Created just before the render, so the warning it finds comes from the missing index and not
  // from the earlier renders.
  LogCapture log;
  camera->Render();
  EXPECT_EQ(second->cameras.size(), 2u);
  EXPECT_TRUE(log.Contains(LogType::Warning, "no renderer at index 7"));
}

}  // namespace
}  // namespace engine
