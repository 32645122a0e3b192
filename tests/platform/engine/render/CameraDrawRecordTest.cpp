// Cameras at their own pace: the render step leaves a camera none of whose inputs changed since it
// last drew (its target keeps the picture), and draws it again after any change it can see.
// Whether a camera drew is read from its target's content version, which only drawing moves.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/Shader.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"
#include "tests/platform/engine/render/RenderTestSupport.h"
#include "tests/platform/engine/render/pipeline/PipelineTestSupport.h"

namespace engine {
namespace {

constexpr int kWidth = 24;
constexpr int kHeight = 16;
const Color32 kBlack(0, 0, 0, 255);
const Color32 kRed(255, 0, 0, 255);
const Color32 kGreen(0, 255, 0, 255);

// A render message that draws a line with GL into whatever the camera draws.
class GlLineDrawer final : public MonoBehaviour {
 protected:
  void OnRenderObject() override {
    ++calls;
    GL::Begin(GL::LINES);
    GL::Vertex3(-1.0f, 0.0f, 3.0f);
    GL::Vertex3(1.0f, 0.0f, 3.0f);
    GL::End();
  }

 public:
  int calls = 0;
};

// The same drawing, saying what it draws from: its own width, stamped.
class StampedLineDrawer final : public MonoBehaviour {
 protected:
  void OnRenderObject() override {
    ++calls;
    GL::Begin(GL::LINES);
    GL::Vertex3(-width, 0.0f, 3.0f);
    GL::Vertex3(width, 0.0f, 3.0f);
    GL::End();
  }

 public:
  bool RenderObjectStamp(std::uint64_t& stamp) const override {
    stamp = std::bit_cast<std::uint32_t>(width);
    return true;
  }
  float width = 1.0f;
  int calls = 0;
};

// A behaviour with no render message of its own.
class Quiet final : public MonoBehaviour {};

// A pass of the scriptable pipeline that fills the camera's colour with green, with a settings
// stamp or without one.
class FillPass final : public ScriptableRenderPass {
 public:
  explicit FillPass(bool stable) : stable_(stable) { SetRenderPassEvent(RenderPassEvent::AfterRenderingOpaques); }
  void RecordRenderGraph(RenderGraph& graph, ContextContainer& frameData) override {
    ++recorded;
    test_support::AddClearPass(graph, frameData, "fill", Color(0, 1, 0, 1), Rect(0, 0, 4, 4), nullptr);
  }
  bool InputStamp(std::uint64_t& out) const override {
    out = stamp;
    return stable_;
  }

  std::uint64_t stamp = 7;
  int recorded = 0;

 private:
  bool stable_;
};

class CameraDrawRecordTest : public ::testing::Test {
 protected:
  test_support::RenderScope scope_;
  Ref<Camera> camera_;
  Ref<GameObject> cube_;
  Ref<Material> material_;

  void SetUp() override {
    const Ref<GameObject> go = GameObject::Create("Camera");
    go->transform()->SetPosition(Vector3(0, 0, -3));
    camera_ = go->AddComponent<Camera>();
    camera_->SetTargetTexture(RenderTexture::Create(kWidth, kHeight, 24));
    camera_->SetClearFlags(CameraClearFlags::SolidColor);
    camera_->SetBackgroundColor(Color(0, 0, 0, 1));
    material_ = Material::Create(Shader::Find("Headless/UnlitColor"));
    material_->SetColor(Color(1, 0, 0, 1));
    cube_ = GameObject::Create("Cube");
    cube_->AddComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Cube));
    cube_->AddComponent<MeshRenderer>()->SetSharedMaterials({material_});
  }

  // Runs the frame's render step; true when the camera drew (its target's content moved).
  static bool Frame(const Ref<Camera>& camera) {
    const Ref<RenderTexture> target = camera->targetTexture();
    const std::uint64_t before = target->contentVersion();
    RenderPipeline::RenderFrame();
    return target->contentVersion() != before;
  }
  bool Frame() { return Frame(camera_); }

  Color32 Centre() const {
    return test_support::Pixels(camera_->targetTexture())[static_cast<size_t>(kHeight / 2 * kWidth + kWidth / 2)];
  }
  Color32 Corner() const { return test_support::Pixels(camera_->targetTexture())[0]; }
};

TEST_F(CameraDrawRecordTest, ACameraDrawsOnceThenKeepsItsPictureWhileNothingChanges) {
  ASSERT_TRUE(Frame());
  EXPECT_EQ(Centre(), kRed);
  EXPECT_EQ(Corner(), kBlack);
  const std::vector<Color32> drawn = test_support::Pixels(camera_->targetTexture());
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(Frame()) << "frame " << frame;
  EXPECT_EQ(test_support::Pixels(camera_->targetTexture()), drawn);

  // Asked for by name, it draws whatever changed.
  const std::uint64_t before = camera_->targetTexture()->contentVersion();
  camera_->Render();
  EXPECT_NE(camera_->targetTexture()->contentVersion(), before);
}

TEST_F(CameraDrawRecordTest, EveryKindOfChangeItCanSeeMakesItDrawAgainOnce) {
  const Ref<Texture2D> picture = Texture2D::Create(1, 1);
  picture->SetPixels32(std::vector<Color32>{kRed});
  picture->Apply();
  const Ref<GameObject> lit = GameObject::Create("Sun");
  const Ref<Light> sun = lit->AddComponent<Light>();
  sun->SetType(LightType::Directional);
  const Ref<GameObject> lineObject = GameObject::Create("Line");
  const Ref<LineRenderer> line = lineObject->AddComponent<LineRenderer>();
  // Far off to the side, where it never covers the middle.
  line->SetPositions(std::vector<Vector3>{{100, 0, 0}, {100, 1, 0}});
  const Ref<RenderTexture> otherTarget = RenderTexture::Create(kWidth, kHeight, 24);
  // Over the middle, clockwise as the camera sees it.
  const Ref<Mesh> triangle = Mesh::Create("Triangle");
  triangle->SetVertices({{-2, -2, 0}, {-2, 4, 0}, {4, -2, 0}});
  triangle->SetSubMeshCount(1);
  triangle->SetTriangles(std::vector<int32_t>{0, 1, 2}, 0);

  struct Case {
    std::string name;
    std::function<void()> change;
    Color32 centre;  // what the camera shows at its centre after drawing again
  };
  const std::vector<Case> cases = {
      {"the cube moved", [&] { cube_->transform()->SetPosition(Vector3(5, 0, 0)); }, kBlack},
      {"the cube moved back", [&] { cube_->transform()->SetPosition(Vector3(0, 0, 0)); }, kRed},
      {"its material's colour", [&] { material_->SetColor(Color(0, 1, 0, 1)); }, kGreen},
      {"its material's texture", [&] { material_->SetMainTexture(picture); }, kGreen},
      {"its mesh swapped", [&] { cube_->GetComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Sphere)); }, kGreen},
      {"a mesh of its own", [&] { cube_->GetComponent<MeshFilter>()->SetSharedMesh(triangle); }, kGreen},
      {"its mesh's vertices", [&] { triangle->SetVertices({{10, 10, 0}, {10, 14, 0}, {14, 10, 0}}); }, kBlack},
      {"the cube back", [&] { cube_->GetComponent<MeshFilter>()->SetSharedMesh(PrimitiveMeshes::Get(PrimitiveType::Cube)); }, kGreen},
      {"the renderer disabled", [&] { cube_->GetComponent<MeshRenderer>()->SetEnabled(false); }, kBlack},
      {"the renderer enabled", [&] { cube_->GetComponent<MeshRenderer>()->SetEnabled(true); }, kGreen},
      {"the object deactivated", [&] { cube_->SetActive(false); }, kBlack},
      {"the object activated", [&] { cube_->SetActive(true); }, kGreen},
      {"the object out of the culling mask", [&] { cube_->SetLayer(5); camera_->SetCullingMask(1); }, kBlack},
      {"the culling mask taking it in", [&] { camera_->SetCullingMask(-1); }, kGreen},
      {"a light's colour", [&] { sun->SetColor(Color(0.5f, 0.5f, 0.5f, 1)); }, kGreen},
      {"a light disabled", [&] { sun->SetEnabled(false); }, kGreen},
      {"a line's point", [&] { line->SetPosition(1, Vector3(100, 2, 0)); }, kGreen},
      {"the camera moved", [&] { camera_->transform()->SetPosition(Vector3(0, 20, -3)); }, kBlack},
      {"the camera back", [&] { camera_->transform()->SetPosition(Vector3(0, 0, -3)); }, kGreen},
      {"its field of view", [&] { camera_->SetFieldOfView(30.0f); }, kGreen},
      {"its background", [&] { camera_->SetBackgroundColor(Color(0, 0, 1, 1)); }, kGreen},
      // Outside the new viewport the target keeps what the last drawing left there.
      {"its viewport", [&] { camera_->SetRect(Rect(0.0f, 0.0f, 0.25f, 0.25f)); }, kGreen},
      {"its whole viewport again", [&] { camera_->SetRect(Rect(0.0f, 0.0f, 1.0f, 1.0f)); }, kGreen},
      {"its target swapped", [&] { camera_->SetTargetTexture(otherTarget); }, kGreen},
      {"its target drawn over by another", [&] {
         Graphics::SetRenderTarget(otherTarget);
         GL::Clear(true, true, Color(1, 1, 1, 1));
         Graphics::SetRenderTarget({});
       }, kGreen},
  };
  ASSERT_TRUE(Frame());
  for (const Case& c : cases) {
    c.change();
    EXPECT_TRUE(Frame()) << c.name << ": not drawn again";
    EXPECT_EQ(Centre(), c.centre) << c.name;
    EXPECT_FALSE(Frame()) << c.name << ": drawn again with nothing changed";
  }
  // The last drawing cleared the other target's white to the background set on the way.
  EXPECT_EQ(Corner(), Color32(0, 0, 255, 255));
}

TEST_F(CameraDrawRecordTest, ValuesSetAgainUnchangedAreNoChange) {
  ASSERT_TRUE(Frame());
  const struct {
    const char* name;
    std::function<void()> change;
    bool drawsOnce;  // a component added is a change; its later frames are not
  } cases[] = {
      {"the same position", [&] { cube_->transform()->SetPosition(Vector3(0, 0, 0)); }, false},
      {"the same rotation", [&] { cube_->transform()->SetLocalRotation(Quaternion::identity); }, false},
      {"the same scale", [&] { cube_->transform()->SetLocalScale(Vector3::one); }, false},
      {"the same colour", [&] { material_->SetColor(Color(1, 0, 0, 1)); }, false},
      {"the same layer", [&] { cube_->SetLayer(0); }, false},
      {"the same enabled state", [&] { cube_->GetComponent<MeshRenderer>()->SetEnabled(true); }, false},
      {"a behaviour without render messages", [&] { GameObject::Create("Quiet")->AddComponent<Quiet>(); }, true},
  };
  for (const auto& c : cases) {
    c.change();
    if (c.drawsOnce) {
      EXPECT_TRUE(Frame()) << c.name;
    }
    EXPECT_FALSE(Frame()) << c.name;
  }
}

TEST_F(CameraDrawRecordTest, ACameraWhoseDrawingHasSourcesItCannotFollowDrawsEveryFrame) {
  ASSERT_TRUE(Frame());
  ASSERT_FALSE(Frame());

  camera_->SetDrawGizmos(true);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Frame()) << "gizmos, frame " << frame;
  camera_->SetDrawGizmos(false);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());

  const Ref<GlLineDrawer> drawer = GameObject::Create("Drawer")->AddComponent<GlLineDrawer>();
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Frame()) << "GL render message, frame " << frame;
  EXPECT_EQ(drawer->calls, 3);
  drawer->SetEnabled(false);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());

  // A render message that stamps what it draws from is followed like the rest of the scene.
  const Ref<StampedLineDrawer> stamped = GameObject::Create("Stamped")->AddComponent<StampedLineDrawer>();
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());
  EXPECT_EQ(stamped->calls, 1);
  stamped->width = 2.0f;
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
  EXPECT_EQ(stamped->calls, 2);

  // A pass of the default pipeline says nothing of what it draws from.
  struct Pass final : IRenderPass {
    RenderPassEvent renderPassEvent() const override { return RenderPassEvent::AfterRendering; }
    void Execute(const CameraRenderData&) override {}
  };
  const auto pass = std::make_shared<Pass>();
  RenderPipeline::AddPass(pass);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Frame()) << "added pass, frame " << frame;
  RenderPipeline::RemovePass(pass);
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
}

TEST_F(CameraDrawRecordTest, ATextureAnotherCameraDrawsIsFollowedThroughItsContent) {
  // A second camera draws a green picture; the first camera's material shows that picture.
  const Ref<RenderTexture> picture = RenderTexture::Create(4, 4, 24);
  const Ref<GameObject> painterObject = GameObject::Create("Painter");
  const Ref<Camera> painter = painterObject->AddComponent<Camera>();
  painter->SetTargetTexture(picture);
  painter->SetClearFlags(CameraClearFlags::SolidColor);
  painter->SetBackgroundColor(Color(0, 1, 0, 1));
  painter->SetCullingMask(0);
  painter->SetDepth(-1.0f);  // draws first
  const Ref<Material> shown = Material::Create(Shader::Find("Headless/UnlitTexture"));
  shown->SetMainTexture(picture);
  cube_->GetComponent<MeshRenderer>()->SetSharedMaterials({shown});

  ASSERT_TRUE(Frame());
  EXPECT_EQ(Centre(), kGreen);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame(painter));

  // The painter draws anew (its background changed): the camera showing its picture follows.
  painter->SetBackgroundColor(Color(1, 0, 0, 1));
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Centre(), kRed);
  EXPECT_FALSE(Frame());

  // A picture uploaded into a plain texture is followed the same way.
  const Ref<Texture2D> upload = Texture2D::Create(1, 1);
  upload->SetPixels32(std::vector<Color32>{kGreen});
  upload->Apply();
  shown->SetMainTexture(upload);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Centre(), kGreen);
  EXPECT_FALSE(Frame());
  upload->SetPixels32(std::vector<Color32>{kRed});
  upload->Apply();
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Centre(), kRed);
}

TEST_F(CameraDrawRecordTest, AScriptablePassDrawsEveryFrameWithoutAStampAndOnlyOnItsChangeWithOne) {
  const auto stable = std::make_shared<FillPass>(true);
  const auto opaque = std::make_shared<FillPass>(false);
  Ref<test_support::CountingFeature> feature = ScriptableObject::CreateInstance<test_support::CountingFeature>();
  feature->passes.push_back(stable);
  const Ref<UniversalRenderPipelineAsset> asset = ScriptableObject::CreateInstance<UniversalRenderPipelineAsset>();
  const Ref<ScriptableRendererData> data = ScriptableObject::CreateInstance<ScriptableRendererData>();
  data->rendererFeatures() = {feature};
  asset->rendererDataList() = {data};
  RenderPipeline::SetPipeline(asset->CreatePipeline());

  ASSERT_TRUE(Frame());
  EXPECT_EQ(test_support::Pixels(camera_->targetTexture())[0], kGreen);
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(Frame());
  EXPECT_EQ(stable->recorded, 1);
  stable->stamp = 8;  // its settings changed
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(Frame());
  EXPECT_EQ(stable->recorded, 2);

  feature->passes.push_back(opaque);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Frame()) << "pass without a stamp, frame " << frame;
  feature->passes.pop_back();
  EXPECT_TRUE(Frame());  // the queue changed
  EXPECT_FALSE(Frame());
  RenderPipeline::SetPipeline(nullptr);
  EXPECT_TRUE(Frame());  // another pipeline draws it
}

TEST_F(CameraDrawRecordTest, ARecordGoneInTheMiddleOfItsDrawingLeavesNoOneWatchingForIt) {
  // (Under the address sanitizer the old record, still watching, is written to after it is gone.)
  const Ref<Texture2D> upload = Texture2D::Create(1, 1);
  upload->SetPixels32(std::vector<Color32>{kGreen});
  upload->Apply();
  const Ref<Material> shown = Material::Create(Shader::Find("Headless/UnlitTexture"));
  shown->SetMainTexture(upload);
  cube_->GetComponent<MeshRenderer>()->SetSharedMaterials({shown});
  ASSERT_TRUE(Frame());
  {
    auto cutShort = std::make_unique<internal::CameraDrawRecord>();
    cutShort->BeginDraw();
  }
  // Sampling outside any drawing is nobody's input; the camera still follows its own.
  const Ref<RenderTexture> elsewhere = RenderTexture::Create(2, 2, 0);
  Graphics::Blit(upload, elsewhere);
  EXPECT_FALSE(Frame());
  upload->SetPixels32(std::vector<Color32>{kRed});
  upload->Apply();
  Graphics::Blit(upload, elsewhere);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(Centre(), kRed);
  EXPECT_FALSE(Frame());
}

}  // namespace
}  // namespace engine
