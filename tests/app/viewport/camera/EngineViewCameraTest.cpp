// The scenes' view camera over an engine camera: the values the controllers set reach the engine
// camera (its matrices equal the plain view camera's), it draws into a picture the size of the
// element it is shown in, and that picture shows what the camera sees.
#include "app/viewport/camera/EngineViewCamera.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Vector3;
constexpr float kTolMatrix = 1e-5f;
constexpr float kTolViewport = 1e-5f;

class EngineViewCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    view = engine::GameObject::Create("FrontCamera")->AddComponent<EngineViewCamera>();
  }
  static void SetSize(engine::VisualElement& element, float width, float height) {
    element.style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(width));
    element.style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(height));
  }

  engine::test_support::RenderScope scope_;
  engine::Ref<EngineViewCamera> view;
};

TEST_F(EngineViewCameraTest, TheControllersValuesGiveTheEngineCameraTheViewsOwnMatrices) {
  struct Case {
    bool orthographic;
    float aspect, size, nearClip, farClip, fieldOfView;
    Vector3 position, target;
  };
  const Case cases[] = {
      {true, 2.0f, 1.25f, 0.05f, 12.0f, 60.0f, {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}},     // the front band
      {true, 0.75f, 1.25f, 0.05f, 9.0f, 60.0f, {4.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},     // the side band
      {false, 1.6f, 5.0f, 0.3f, 40.0f, 45.0f, {3.0f, 4.0f, -6.0f}, {0.0f, 0.5f, 0.0f}},     // an overview
  };
  for (const Case& c : cases) {
    view->Orthographic = c.orthographic;
    view->Aspect = c.aspect;
    view->OrthographicSize = c.size;
    view->NearClip = c.nearClip;
    view->FarClip = c.farClip;
    view->FieldOfView = c.fieldOfView;
    view->transform()->SetPosition(c.position);
    view->transform()->LookAt(c.target);
    engine::PlayerLoop::RunFrame(0.02);  // handed over before the cameras draw
    const engine::Matrix4x4 p = view->Camera()->projectionMatrix();
    const engine::Matrix4x4 v = view->Camera()->worldToCameraMatrix();
    const engine::Matrix4x4 wantP = view->ProjectionMatrix();
    const engine::Matrix4x4 wantV = view->WorldToCameraMatrix();
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p(r, k), wantP(r, k), kTolMatrix) << r << ", " << k;
        EXPECT_NEAR(v(r, k), wantV(r, k), kTolMatrix) << r << ", " << k;
      }
    }
  }
  // The front band by hand: half height 1.25 m and aspect 2 make 1 ↔ 2.5 m across, 1 ↔ 1.25 m up;
  // the camera at z = 5 looks down -z, so its right is world -x: (0.5, 0.25, 0) lies 0.2 left of
  // the centre (viewport x 0.4) and 0.2 above it (viewport y 0.6), 5 m in front.
  view->Orthographic = true;
  view->Aspect = 2.0f;
  view->OrthographicSize = 1.25f;
  view->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
  view->transform()->LookAt(Vector3(0.0f, 0.0f, 0.0f));
  view->Apply();
  const Vector3 at = view->Camera()->WorldToViewportPoint(Vector3(0.5f, 0.25f, 0.0f));
  EXPECT_NEAR(at.x, 0.4f, kTolViewport);
  EXPECT_NEAR(at.y, 0.6f, kTolViewport);
  EXPECT_NEAR(at.z, 5.0f, kTolViewport);
  // An aspect that is not a positive number leaves the camera its target's own.
  view->Aspect = 0.0f;
  view->Apply();
  EXPECT_FLOAT_EQ(view->Camera()->aspect(), static_cast<float>(view->Camera()->pixelWidth()) /
                                                static_cast<float>(view->Camera()->pixelHeight()));
}

TEST_F(EngineViewCameraTest, ShownInAnElementItDrawsWhatItSeesIntoAPictureOfTheElementsSize) {
  engine::Panel panel;
  panel.SetScreenSize(1280, 720);
  const auto element = std::make_shared<engine::VisualElement>();
  SetSize(*element, 0, 0);
  panel.visualTree().Add(element);
  panel.UpdateStylesAndLayout();
  view->ShowIn(*element);
  EXPECT_FALSE(view->Picture());  // an empty box draws nothing

  SetSize(*element, 200, 100);
  panel.UpdateStylesAndLayout();
  ASSERT_TRUE(view->Picture());
  EXPECT_EQ(view->Picture()->width(), 200);
  EXPECT_EQ(view->Picture()->height(), 100);
  EXPECT_EQ(view->Camera()->targetTexture(), view->Picture());
  EXPECT_EQ(element->style().backgroundImage().get(), view->Picture().get());

  // A red unit cube 3 m in front of the camera fills the middle; the corners keep the clear colour.
  const auto cube = engine::GameObject::Create("Cube");
  cube->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Get(engine::PrimitiveType::Cube));
  const auto material = engine::Material::Create("Headless/UnlitColor");
  material->SetColor(engine::Color(1, 0, 0, 1));
  cube->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({material});
  view->transform()->SetPosition(Vector3(0.0f, 0.0f, -3.0f));
  view->transform()->LookAt(Vector3(0.0f, 0.0f, 0.0f));
  view->Orthographic = false;
  view->Aspect = 2.0f;
  view->Camera()->SetBackgroundColor(engine::Color(0, 0, 1, 1));
  view->Camera()->SetClearFlags(engine::CameraClearFlags::SolidColor);
  view->Apply();
  view->Camera()->Render();
  const std::vector<engine::Color32> pixels = engine::test_support::Pixels(view->Picture());
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 200 + x)]; };
  EXPECT_EQ(at(100, 50).r, 255);
  EXPECT_EQ(at(100, 50).b, 0);
  EXPECT_EQ(at(0, 0).b, 255);
  EXPECT_EQ(at(199, 99).b, 255);

  // A new size makes a new picture; destroying the camera takes it off the element.
  SetSize(*element, 300, 150);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(view->Picture()->width(), 300);
  EXPECT_EQ(element->style().backgroundImage().get(), view->Picture().get());
  engine::Object::DestroyImmediate(view->gameObject());
  EXPECT_EQ(element->style().backgroundImage().get(), nullptr);
}

}  // namespace
}  // namespace appweave
