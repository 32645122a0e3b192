// The two pipeline features of the views: the camera picture copied into a camera aspect-fitted
// and optionally mirrored, and the outline of chosen layers. Rendered through the scriptable
// pipeline into small targets and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/core/AppState.h"
#include "app/viewport/render/OverlayRendererFeature.h"
#include "app/viewport/render/ViewRenderPipeline.h"
#include "app/viewport/render/ViewportCopyFeature.h"
#include "app/viewport/render/ViewportRenderPass.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/render/pipeline/ContextContainer.h"
#include "platform/engine/render/pipeline/FrameData.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/pipeline/RenderGraph.h"
#include "platform/engine/render/pipeline/UniversalAdditionalCameraData.h"
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

constexpr float kTolPx = 1e-3f;
const engine::Color32 kBlack(0, 0, 0, 255);
const engine::Color32 kRed(255, 0, 0, 255);
const engine::Color32 kBlue(0, 0, 255, 255);
const engine::Color32 kGreen(0, 255, 0, 255);
const engine::Color32 kWhite(255, 255, 255, 255);

// Sets the pipeline to one renderer listing feature.
void UsePipeline(const engine::Ref<engine::ScriptableRendererFeature>& feature) {
  auto asset = engine::ScriptableObject::CreateInstance<engine::UniversalRenderPipelineAsset>();
  auto data = engine::ScriptableObject::CreateInstance<engine::ScriptableRendererData>();
  data->rendererFeatures() = {feature};
  asset->rendererDataList() = {data};
  engine::RenderPipeline::SetPipeline(asset->CreatePipeline());
}

engine::Ref<engine::Camera> MakeCamera(int width, int height) {
  const engine::Ref<engine::GameObject> go = engine::GameObject::Create("Camera");
  const engine::Ref<engine::Camera> camera = go->AddComponent<engine::Camera>();
  camera->SetTargetTexture(engine::RenderTexture::Create(width, height, 24));
  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(0, 0, 0, 1));
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(1.0f);
  return camera;
}

engine::Color32 At(const engine::Ref<engine::Camera>& camera, int x, int y) {
  const engine::Ref<engine::RenderTexture>& t = camera->targetTexture();
  return t->colorBuffer()[static_cast<size_t>(y * t->width() + x)];
}

// The pixel as drawn, read without taking the buffer (which would count as drawing into it).
engine::Color32 Seen(const engine::Ref<engine::Camera>& camera, int x, int y) {
  const engine::Ref<engine::RenderTexture>& t = camera->targetTexture();
  return engine::test_support::Pixels(t)[static_cast<size_t>(y * t->width() + x)];
}

// Runs the frame's render step; true when the camera drew.
bool Drew(const engine::Ref<engine::Camera>& camera) {
  const std::uint64_t before = camera->targetTexture()->contentVersion();
  engine::RenderPipeline::RenderFrame();
  return camera->targetTexture()->contentVersion() != before;
}

TEST(ViewportCopyFeatureTest, FitAspectCentresTheTextureInTheArea) {
  struct Case {
    int w, h;
    engine::Rect area, expected;
  };
  const Case cases[] = {{1920, 1080, {0, 0, 1000, 1000}, {0, 218.75f, 1000, 562.5f}},
                        {640, 480, {0, 0, 1920, 1080}, {240, 0, 1440, 1080}},
                        {100, 100, {10, 20, 100, 100}, {10, 20, 100, 100}}};
  for (const Case& c : cases) {
    const engine::Rect r = FitAspect(c.w, c.h, c.area);
    EXPECT_NEAR(r.x, c.expected.x, kTolPx);
    EXPECT_NEAR(r.y, c.expected.y, kTolPx);
    EXPECT_NEAR(r.width, c.expected.width, kTolPx);
    EXPECT_NEAR(r.height, c.expected.height, kTolPx);
  }
}

class ViewportCopyRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ViewportRenderFeature::Instance().reset();
    AppState::Settings->MirrorViewport = false;
    // Two columns: red on the left, blue on the right.
    source_ = engine::Texture2D::Create(2, 1);
    const std::vector<engine::Color32> pixels = {kRed, kBlue};
    source_->SetPixels32(pixels);
    source_->Apply();
    feature_ = engine::ScriptableObject::CreateInstance<ViewportCopyFeature>();
    feature_->SourceTexture = source_;
    feature_->Bilinear = false;
  }
  void TearDown() override {
    AppState::Settings->MirrorViewport = false;
    engine::RenderPipeline::SetPipeline(nullptr);
    ViewportRenderFeature::Instance().reset();
  }

  engine::test_support::RenderScope scope_;
  engine::Ref<engine::Texture2D> source_;
  engine::Ref<ViewportCopyFeature> feature_;
};

TEST_F(ViewportCopyRenderTest, CopiesIntoTheCameraAndMirrorsTheLeftMarkToTheRight) {
  UsePipeline(feature_);
  ASSERT_EQ(ViewportRenderFeature::Instance().get(), static_cast<ViewportRenderFeature*>(feature_.get()));
  feature_->SetBlitEnabled(true);
  const engine::Ref<engine::Camera> camera = MakeCamera(4, 2);
  camera->Render();
  EXPECT_EQ(At(camera, 0, 0), kRed);
  EXPECT_EQ(At(camera, 1, 1), kRed);
  EXPECT_EQ(At(camera, 2, 0), kBlue);
  EXPECT_EQ(At(camera, 3, 1), kBlue);
  AppState::Settings->MirrorViewport = true;
  camera->Render();
  EXPECT_EQ(At(camera, 0, 0), kBlue);
  EXPECT_EQ(At(camera, 1, 1), kBlue);
  EXPECT_EQ(At(camera, 2, 0), kRed);
  EXPECT_EQ(At(camera, 3, 1), kRed);
}

TEST_F(ViewportCopyRenderTest, TheCopyingCameraDrawsAgainOnlyWhenThePictureOrTheCopysSettingsChange) {
  UsePipeline(feature_);
  feature_->SetBlitEnabled(true);
  const engine::Ref<engine::Camera> camera = MakeCamera(4, 2);
  ASSERT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 0, 0), kRed);
  EXPECT_FALSE(Drew(camera));
  // A new picture: the camera copies it.
  source_->SetPixels32(std::vector<engine::Color32>{kBlue, kRed});
  source_->Apply();
  EXPECT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 0, 0), kBlue);
  EXPECT_EQ(Seen(camera, 3, 1), kRed);
  EXPECT_FALSE(Drew(camera));
  // The mirror setting is the copy's own: its stamp changes.
  AppState::Settings->MirrorViewport = true;
  EXPECT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 0, 0), kRed);
  EXPECT_FALSE(Drew(camera));
  // The copy switched off: the queue changes.
  feature_->SetBlitEnabled(false);
  EXPECT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 0, 0), kBlack);
  EXPECT_FALSE(Drew(camera));
}

TEST_F(ViewportCopyRenderTest, CopyIsLetterboxedAndOffWhileBlitIsDisabled) {
  UsePipeline(feature_);
  const engine::Ref<engine::Camera> camera = MakeCamera(4, 4);
  camera->Render();
  // Off: the handle still follows the texture, nothing is drawn.
  ASSERT_TRUE(feature_->Pass()->HasSource());
  for (int y = 0; y < 4; ++y) EXPECT_EQ(At(camera, 0, y), kBlack) << y;
  feature_->SetBlitEnabled(true);
  camera->Render();
  // A 2 x 1 picture in a 4 x 4 camera fills rows 1 and 2.
  EXPECT_EQ(At(camera, 0, 0), kBlack);
  EXPECT_EQ(At(camera, 0, 1), kRed);
  EXPECT_EQ(At(camera, 3, 2), kBlue);
  EXPECT_EQ(At(camera, 3, 3), kBlack);
}

TEST_F(ViewportCopyRenderTest, TheSceneDrawnAfterALetterboxedCopyFillsTheWholeCamera) {
  // A white box wider and taller than the orthographic camera's 2 x 2 units, drawn after the copy:
  // with the camera's whole viewport back it covers the letterbox rows 0 and 3 too, where a
  // viewport left at the copy's rows 1 and 2 would squeeze it in between them.
  const engine::Ref<engine::GameObject> box = engine::GameObject::Create("Box");
  box->transform()->SetPosition(engine::Vector3(0, 0, 3));
  box->transform()->SetLocalScale(engine::Vector3(3, 3, 1));
  box->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Get(engine::PrimitiveType::Cube));
  engine::Ref<engine::Material> white = engine::Material::Create("Headless/UnlitColor");
  white->SetColor(engine::Color(1, 1, 1, 1));
  box->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({white});
  UsePipeline(feature_);
  feature_->SetBlitEnabled(true);
  const engine::Ref<engine::Camera> camera = MakeCamera(4, 4);
  camera->Render();
  for (const int y : {0, 1, 2, 3}) {
    EXPECT_EQ(At(camera, 0, y), kWhite) << y;
    EXPECT_EQ(At(camera, 3, y), kWhite) << y;
  }
}

// The copy's pass recorded alone into a graph: once it has run, the device's viewport is the
// camera's whole target (0, 0, 4, 4) again, not the letterboxed rows 1 and 2 it copied into (each
// later pass of a camera sets its target, and with it the viewport, anew, so only the device
// shows what the pass leaves behind).
TEST_F(ViewportCopyRenderTest, TheCopyHandsTheWholeViewportBackAfterItsBlit) {
  ViewportRenderPass pass(engine::RenderPassEvent::BeforeRenderingOpaques);
  pass.Setup(source_, false);
  const engine::Ref<engine::RenderTexture> target = engine::RenderTexture::Create(4, 4, 24);
  engine::RenderGraph graph("Copy");
  engine::ContextContainer frame;
  graph.BeginRecording();
  frame.Create<engine::UniversalResourceData>().activeColorTexture = graph.ImportTexture(engine::RTHandles::Alloc(target));
  engine::UniversalCameraData& camera = frame.Create<engine::UniversalCameraData>();
  camera.cameraTargetDescriptor.width = 4;
  camera.cameraTargetDescriptor.height = 4;
  pass.RecordRenderGraph(graph, frame);
  graph.EndRecordingAndExecute();
  const std::optional<engine::Rect>& viewport = engine::GraphicsDevice::Get().viewport();
  ASSERT_TRUE(viewport.has_value());
  EXPECT_NEAR(viewport->x, 0.0f, kTolPx);
  EXPECT_NEAR(viewport->y, 0.0f, kTolPx);
  EXPECT_NEAR(viewport->width, 4.0f, kTolPx);
  EXPECT_NEAR(viewport->height, 4.0f, kTolPx);
  // The blit itself went into rows 1 and 2 only.
  EXPECT_EQ(target->colorBuffer()[0], engine::Color32(0, 0, 0, 0));
  EXPECT_EQ(target->colorBuffer()[1 * 4 + 0], kRed);
  pass.ReleaseSource();
}

TEST_F(ViewportCopyRenderTest, HandlesFollowTheTextureAndDisposeKeepsAnotherInstance) {
  feature_->Create();
  ViewportRenderPass& pass = *feature_->Pass();
  pass.Setup(source_, true);
  const std::shared_ptr<engine::RTHandle> first = pass.SourceHandle();
  pass.Setup(source_, false);
  EXPECT_EQ(pass.SourceHandle(), first);
  EXPECT_FALSE(pass.Bilinear());
  pass.Setup(engine::Texture2D::Create(4, 4), true);
  EXPECT_NE(pass.SourceHandle(), first);
  EXPECT_FALSE(first->texture());  // released
  pass.Setup(nullptr, true);
  EXPECT_FALSE(pass.HasSource());

  auto other = engine::ScriptableObject::CreateInstance<ViewportCopyFeature>();
  other->Create();
  feature_->Dispose();
  EXPECT_EQ(ViewportRenderFeature::Instance().get(), static_cast<ViewportRenderFeature*>(other.get()));
  other->Dispose();
  EXPECT_FALSE(ViewportRenderFeature::Instance());
}

TEST_F(ViewportCopyRenderTest, TheViewPipelinesSecondRendererOnlyOutlines) {
  const ViewRenderPipeline pipeline = ViewRenderPipeline::Create(1 << 5);
  pipeline.Copy->SourceTexture = source_;
  pipeline.Install();
  ViewportRenderFeature::Instance()->PassEnabled = true;
  const engine::Ref<engine::Camera> copying = MakeCamera(4, 2);
  const engine::Ref<engine::Camera> outlining = MakeCamera(4, 2);
  engine::GetUniversalAdditionalCameraData(*outlining)->SetRenderer(ViewRenderPipeline::kOutlineRenderer);
  copying->Render();
  outlining->Render();
  EXPECT_EQ(At(copying, 0, 0), kRed);
  EXPECT_EQ(At(outlining, 0, 0), kBlack);
}

// A camera covering part of its target, as the studio fits the main camera to its page element:
// the copy lands inside the camera's rectangle and nothing outside it changes, on the screen and
// in a texture, whether the renderer draws straight into the target or through its camera-sized
// intermediate texture (the outline asks for one).
TEST_F(ViewportCopyRenderTest, CopyLandsInsideACameraCoveringPartOfItsTarget) {
  // An 8 x 3 picture: texel (0, 0) (bottom left) red, texel (7, 2) (top right) blue, the rest
  // white. Fitted into the 400 x 300 camera at (100, 50) of an 800 x 600 target it is 400 x 150
  // at camera y 75, so each texel is 50 x 50 pixels and the picture covers target x 100..499,
  // y 125..274.
  std::vector<engine::Color32> pixels(24, kWhite);
  pixels[0] = kRed;
  pixels[23] = kBlue;
  const engine::Ref<engine::Texture2D> picture = engine::Texture2D::Create(8, 3);
  picture->SetPixels32(pixels);
  picture->Apply();
  const engine::Color32 kUntouched(10, 200, 30, 255);
  struct Probe {
    int x, y;
    engine::Color32 expected;
  };
  const Probe probes[] = {
      {100, 125, kRed},   {149, 174, kRed},   {150, 125, kWhite}, {100, 175, kWhite},  // picture corner
      {499, 274, kBlue},  {450, 225, kBlue},  {449, 274, kWhite}, {499, 224, kWhite},  // opposite corner
      {100, 124, kBlack}, {499, 275, kBlack}, {300, 50, kBlack},  {300, 349, kBlack},  // letterbox bars
      {99, 125, kUntouched}, {500, 274, kUntouched}, {300, 49, kUntouched}, {300, 350, kUntouched},
      {0, 0, kUntouched},    {799, 599, kUntouched}};
  // Mirrored, the red texel lands bottom right and the blue one top left.
  const Probe mirrored[] = {{450, 125, kRed}, {499, 174, kRed}, {100, 225, kBlue}, {149, 274, kBlue},
                            {100, 125, kWhite}, {99, 125, kUntouched}, {500, 125, kUntouched}};
  for (const bool onScreen : {false, true}) {
    for (const bool outlined : {false, true}) {
      SCOPED_TRACE(testing::Message() << (onScreen ? "on the screen, " : "in a texture, ")
                                      << (outlined ? "through the intermediate texture" : "straight into the target"));
      const ViewRenderPipeline pipeline = ViewRenderPipeline::Create(1 << 5);
      pipeline.Copy->SourceTexture = picture;
      pipeline.Copy->Bilinear = false;
      pipeline.Outline->SetActive(outlined);
      pipeline.Install();
      pipeline.Copy->PassEnabled = true;
      const engine::Ref<engine::Camera> camera = MakeCamera(800, 600);
      if (onScreen) {
        engine::Screen::SetResolution(800, 600);
        camera->SetTargetTexture(nullptr);
      }
      camera->SetPixelRect(engine::Rect(100, 50, 400, 300));
      const engine::Ref<engine::RenderTexture> target = onScreen ? engine::ScreenFramebuffer::Get() : camera->targetTexture();
      ASSERT_EQ(target->width(), 800);
      for (const bool mirror : {false, true}) {
        AppState::Settings->MirrorViewport = mirror;
        std::fill_n(target->colorBuffer(), 800 * 600, kUntouched);
        camera->Render();
        for (const Probe& p : mirror ? std::span<const Probe>(mirrored) : std::span<const Probe>(probes)) {
          EXPECT_EQ(target->colorBuffer()[p.y * 800 + p.x], p.expected)
              << "mirror " << mirror << " at (" << p.x << ", " << p.y << ")";
        }
      }
      AppState::Settings->MirrorViewport = false;
      engine::RenderPipeline::SetPipeline(nullptr);
    }
  }
}

class OverlayFeatureTest : public ::testing::Test {
 protected:
  static constexpr int kLayer = 5;
  static constexpr int kSide = 32;

  void SetUp() override {
    feature_ = engine::ScriptableObject::CreateInstance<OverlayRendererFeature>();
    feature_->ObjectLayers = 1 << kLayer;
    feature_->Settings->OverlayColor = engine::Color(0, 1, 0, 1);
  }
  void TearDown() override { engine::RenderPipeline::SetPipeline(nullptr); }

  // A unit cube on the outlined layer in front of an orthographic camera 2 units high: pixels 8
  // to 23 of a 32 x 32 target.
  void AddCube(int queue) {
    const engine::Ref<engine::GameObject> go = engine::GameObject::Create("Cube");
    go->SetLayer(kLayer);
    go->transform()->SetPosition(engine::Vector3(0, 0, 3));
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Get(engine::PrimitiveType::Cube));
    engine::Ref<engine::Material> m = engine::Material::Create("Headless/UnlitColor");
    m->SetColor(engine::Color(1, 1, 1, 1));
    m->SetRenderQueue(queue);
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({m});
  }

  engine::test_support::RenderScope scope_;
  engine::Ref<OverlayRendererFeature> feature_;
};

TEST_F(OverlayFeatureTest, AnOpaqueCubeGetsARingOfOverlayColourOutsideItsSilhouette) {
  AddCube(2000);
  UsePipeline(feature_);
  const engine::Ref<engine::Camera> camera = MakeCamera(kSide, kSide);
  // Composited directly and through the composite shader: the same pixels.
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct composite" : "composite shader");
    feature_->Pass()->DirectComposite = direct;
    camera->Render();
    // AlternateValue 2: two texels each side, along the middle row and column.
    const struct {
      int x;
      engine::Color32 expected;
    } row[] = {{5, kBlack}, {6, kGreen}, {7, kGreen}, {8, kWhite}, {23, kWhite}, {24, kGreen}, {25, kGreen}, {26, kBlack}};
    for (const auto& p : row) {
      EXPECT_EQ(At(camera, p.x, 16), p.expected) << "x " << p.x;
      EXPECT_EQ(At(camera, 16, p.x), p.expected) << "y " << p.x;
    }
    // The corner diagonal lies farther than two texels from the square.
    EXPECT_EQ(At(camera, 6, 6), kBlack);
  }
}

TEST_F(OverlayFeatureTest, TheRingIsDrawnAgainWhenItsSettingsChangeAndOnlyThen) {
  AddCube(2000);
  UsePipeline(feature_);
  const engine::Ref<engine::Camera> camera = MakeCamera(kSide, kSide);
  ASSERT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 6, 16), kGreen);
  EXPECT_FALSE(Drew(camera));
  feature_->Settings->OverlayColor = engine::Color(1, 0, 0, 1);
  EXPECT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 6, 16), kRed);
  EXPECT_FALSE(Drew(camera));
  // One texel wide: the second texel out is background again.
  feature_->Settings->AlternateValue = 1.0f;
  EXPECT_TRUE(Drew(camera));
  EXPECT_EQ(Seen(camera, 6, 16), kBlack);
  EXPECT_EQ(Seen(camera, 7, 16), kRed);
  EXPECT_FALSE(Drew(camera));
}

TEST_F(OverlayFeatureTest, ATransparentCubeGetsNoRing) {
  AddCube(3000);
  UsePipeline(feature_);
  const engine::Ref<engine::Camera> camera = MakeCamera(kSide, kSide);
  camera->Render();
  EXPECT_EQ(At(camera, 16, 16), kWhite);
  EXPECT_EQ(At(camera, 7, 16), kBlack);
  EXPECT_EQ(At(camera, 24, 16), kBlack);
}

TEST_F(OverlayFeatureTest, EarlyEventRunsBeforePrePassesAndTexelSizeIsTheCameras) {
  feature_->PassEvent = static_cast<engine::RenderPassEvent>(100);
  UsePipeline(feature_);
  EXPECT_EQ(feature_->PassEvent, engine::RenderPassEvent::BeforeRenderingPrePasses);
  ASSERT_TRUE(feature_->Pass());
  EXPECT_EQ(feature_->Pass()->renderPassEvent(), engine::RenderPassEvent::BeforeRenderingPrePasses);
  const engine::Ref<engine::Camera> camera = MakeCamera(1920, 1080);
  camera->Render();
  const engine::Vector4 texel = feature_->Pass()->CompositeMaterialB->GetVector(OverlayRenderPass::TexelSizeId());
  EXPECT_FLOAT_EQ(texel.x, 1.0f / 1920.0f);
  EXPECT_FLOAT_EQ(texel.y, 1.0f / 1080.0f);
}

}  // namespace
}  // namespace appweave
