#include "app/ui/framework/OrientationGizmoBinding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ui/framework/UiTexts.h"
#include "app/viewport/camera/OrbitCameraController.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/ui/framework/ListsTestSupport.h"

namespace appweave {
namespace {

using engine::PlayerLoop;
using engine::Vector2;
using engine::Vector3;
using test_support::PropertyText;

constexpr float kArm = 0.32f;  // the gizmo kit's arm length in texture units
constexpr float kTolM = 1e-4f;  // metres, and unit-vector components

class PageBehaviour : public engine::MonoBehaviour {};

class OrientationGizmoBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    panel_ = std::make_unique<engine::Panel>();
    panel_->SetScreenSize(800, 600);
    view_ = Box("view", 100, 50);
    child_ = Box("badge", 0, 0);
    child_->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(20));
    child_->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(20));
    view_->Add(child_);
    panel_->visualTree().Add(view_);
    gizmoObject_ = engine::GameObject::Create("gizmo");
    gizmoObject_->AddComponent<scenegizmo::SceneGizmo>();
    pageObject_ = engine::GameObject::Create("page");
    page_ = pageObject_->AddComponent<PageBehaviour>();
    // The view's orbit camera at (0, 1, -4) looking along +z at a pivot 1 m up.
    cameraObject_ = engine::GameObject::Create("Camera");
    cameraObject_->AddComponent<engine::Camera>();
    cameraObject_->transform()->SetPosition(Vector3(0, 1, -4));
    pivot_ = engine::GameObject::Create("Pivot");
    camera_ = cameraObject_->AddComponent<OrbitCameraController>();
    camera_->target = pivot_;
    camera_->pivotHeight = 1.0f;
    camera_->inputEnabled = false;  // the gizmo's clicks alone move it
    PlayerLoop::RunFrame(0.02);
    binding_ = std::make_unique<OrientationGizmoBinding>(*gizmoObject_, *view_, camera_, *page_);
  }
  void TearDown() override {
    binding_.reset();
    engine::Object::DestroyImmediate(cameraObject_);
    engine::Object::DestroyImmediate(pivot_);
    engine::Object::DestroyImmediate(pageObject_);
    engine::Object::DestroyImmediate(gizmoObject_);
    panel_.reset();
    engine::Input::Source().Reset();
    PlayerLoop::Reset();
  }
  static std::shared_ptr<engine::VisualElement> Box(const char* name, float left, float top) {
    auto e = std::make_shared<engine::VisualElement>();
    e->SetName(name);
    e->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    e->style().SetLength(engine::StyleProperty::Left, engine::Length::Pixels(left));
    e->style().SetLength(engine::StyleProperty::Top, engine::Length::Pixels(top));
    e->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(128));
    e->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(128));
    return e;
  }
  // The panel point of a gizmo texture point (v up) on the view element.
  Vector2 At(float u, float v) const { return Vector2(100 + u * 128, 50 + (1 - v) * 128); }
  void Click(float u, float v, int button = 0) {
    test_support::PointerScript(*panel_).Click(At(u, v), button);
    PlayerLoop::RunFrame(1.0);  // apart from the next click
  }
  scenegizmo::SceneGizmo& Gizmo() { return *gizmoObject_->GetComponent<scenegizmo::SceneGizmo>(); }
  const std::vector<test_support::RecordingTelemetry::Event>& Events() const { return recorders_.telemetry->events; }

  test_support::ScopedRecorders recorders_;
  std::unique_ptr<engine::Panel> panel_;
  std::shared_ptr<engine::VisualElement> view_, child_;
  engine::Ref<engine::GameObject> gizmoObject_, pageObject_, cameraObject_, pivot_;
  engine::Ref<PageBehaviour> page_;
  engine::Ref<OrbitCameraController> camera_;
  std::unique_ptr<OrientationGizmoBinding> binding_;
};

TEST_F(OrientationGizmoBindingTest, TheElementShowsTheGizmoMirroringTheCamera) {
  EXPECT_EQ(view_->style().backgroundImage().get(), Gizmo().renderTexture().get());
  EXPECT_EQ(binding_->ViewName(), "PlusZ");
  EXPECT_EQ(binding_->ProjectionName(), UiTexts::kGizmoPerspectiveName);
  // Straight up: no view of its own.
  cameraObject_->transform()->SetRotation(engine::Quaternion::LookRotation(Vector3(0, 1, 0), Vector3(0, 0, 1)));
  EXPECT_EQ(binding_->ViewName(), UiTexts::kGizmoFreeViewName);
  // A missing gizmo is a set-up error, named.
  engine::Ref<engine::GameObject> bare = engine::GameObject::Create("bare");
  EXPECT_THROW(OrientationGizmoBinding(*bare, *view_, camera_, *page_), engine::NullReferenceException);
  engine::Object::DestroyImmediate(bare);
  EXPECT_THROW(OrientationGizmoBinding(*gizmoObject_, *view_, {}, *page_), engine::NullReferenceException);
}

TEST_F(OrientationGizmoBindingTest, EachArmShowsTheSceneFromItsSideAtDistanceFiveAroundThePivot) {
  // Each arm is clicked where it lies as the starting view sees it (the z arms point at the viewer
  // from the front, so they are clicked looking along -x, where +z lies to the right).
  struct Case {
    const char* arm;
    void (OrbitCameraController::*start)();
    Vector2 uv;
    Vector3 position;  // pivot at (0, 1, 0)
    Vector3 forward;
    const char* view;
  };
  const Case cases[] = {
      {"+X", &OrbitCameraController::ResetView, {0.5f + kArm, 0.5f}, {5, 1, 0}, {-1, 0, 0}, "MinusX"},
      {"-X", &OrbitCameraController::ResetView, {0.5f - kArm, 0.5f}, {-5, 1, 0}, {1, 0, 0}, "PlusX"},
      {"+Y", &OrbitCameraController::ResetView, {0.5f, 0.5f + kArm}, {0, 6, 0}, {0, -1, 0}, "Top"},
      {"+Z", &OrbitCameraController::ViewPresetPlusX, {0.5f + kArm, 0.5f}, {0, 1, 5}, {0, 0, -1}, "MinusZ"},
      {"-Z", &OrbitCameraController::ViewPresetPlusX, {0.5f - kArm, 0.5f}, {0, 1, -5}, {0, 0, 1}, "PlusZ"},
  };
  for (const Case& c : cases) {
    (camera_.get()->*c.start)();
    PlayerLoop::RunFrame(0.02);  // the gizmo follows the camera
    Click(c.uv.x, c.uv.y);
    const Vector3 position = cameraObject_->transform()->position();
    const Vector3 forward = cameraObject_->transform()->forward();
    EXPECT_NEAR(position.x, c.position.x, kTolM) << c.arm;
    EXPECT_NEAR(position.y, c.position.y, kTolM) << c.arm;
    EXPECT_NEAR(position.z, c.position.z, kTolM) << c.arm;
    EXPECT_NEAR(forward.x, c.forward.x, kTolM) << c.arm;
    EXPECT_NEAR(forward.y, c.forward.y, kTolM) << c.arm;
    EXPECT_NEAR(forward.z, c.forward.z, kTolM) << c.arm;
    EXPECT_EQ(binding_->ViewName(), c.view) << c.arm;
  }
}

TEST_F(OrientationGizmoBindingTest, ADestroyedOrbitCameraLooksAlongZInPerspectiveAndIgnoresClicks) {
  camera_->ViewPresetTop();
  engine::Object::DestroyImmediate(camera_);
  EXPECT_EQ(binding_->ViewName(), "PlusZ");
  EXPECT_EQ(binding_->ProjectionName(), UiTexts::kGizmoPerspectiveName);
  Click(0.5f, 0.5f);
  Click(0.5f + kArm, 0.5f);
  EXPECT_FALSE(cameraObject_->GetComponent<engine::Camera>()->orthographic());
  const Vector3 position = cameraObject_->transform()->position();
  EXPECT_NEAR(position.y, 6.0f, kTolM);  // still where the top view put it
  EXPECT_TRUE(Events().empty());
}

TEST_F(OrientationGizmoBindingTest, CentreClicksToggleTheProjectionAndReportEachChange) {
  Click(0.5f, 0.5f);
  EXPECT_TRUE(camera_->IsOrthographic());
  Click(0.5f, 0.5f);
  EXPECT_FALSE(camera_->IsOrthographic());
  ASSERT_EQ(Events().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Events()[i].category, 23);
    EXPECT_EQ(Events()[i].kind, 1);
    EXPECT_EQ(PropertyText(Events()[i].properties, UiTexts::kReportSettingKey), UiTexts::kGizmoProjectionEventText);
  }
  EXPECT_EQ(PropertyText(Events()[0].properties, UiTexts::kReportPreviousKey), UiTexts::kGizmoPerspectiveName);
  EXPECT_EQ(PropertyText(Events()[0].properties, UiTexts::kReportValueKey), UiTexts::kGizmoOrthographicName);
  EXPECT_EQ(PropertyText(Events()[1].properties, UiTexts::kReportValueKey), UiTexts::kGizmoPerspectiveName);
}

TEST_F(OrientationGizmoBindingTest, ArmClicksMoveToAxisViewsAndReportOnlyNameChanges) {
  // The -Y arm has no view: nothing changes, nothing is reported.
  Click(0.5f, 0.5f - kArm);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(binding_->ViewName(), "PlusZ");
  // The +X arm: the view looking along -X; one event with both names.
  Click(0.5f + kArm, 0.5f);
  EXPECT_EQ(binding_->ViewName(), "MinusX");
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(PropertyText(Events()[0].properties, UiTexts::kReportSettingKey), UiTexts::kGizmoViewEventText);
  EXPECT_EQ(PropertyText(Events()[0].properties, UiTexts::kReportPreviousKey), "PlusZ");
  EXPECT_EQ(PropertyText(Events()[0].properties, UiTexts::kReportValueKey), "MinusX");
  // Looking along -X, +Y is up: its arm gives the top view.
  Click(0.5f, 0.5f + kArm);
  EXPECT_EQ(binding_->ViewName(), "Top");
  EXPECT_EQ(Events().size(), 2u);
  // Outside every part: nothing.
  Click(0.02f, 0.98f);
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(OrientationGizmoBindingTest, OnlyThePrimaryButtonTogglesTheProjectionOrMovesTheView) {
  // The centre (the projection) and the +X arm (the view along -X), each with every other button.
  const Vector2 parts[] = {{0.5f, 0.5f}, {0.5f + kArm, 0.5f}};
  for (const Vector2 part : parts) {
    for (int button : {1, 2}) {
      Click(part.x, part.y, button);
      EXPECT_FALSE(camera_->IsOrthographic()) << "button " << button;
      EXPECT_EQ(binding_->ViewName(), "PlusZ") << "button " << button;
      EXPECT_TRUE(Events().empty()) << "button " << button;
    }
  }
  Click(0.5f + kArm, 0.5f);
  EXPECT_EQ(binding_->ViewName(), "MinusX");
  Click(0.5f, 0.5f);
  EXPECT_TRUE(camera_->IsOrthographic());
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(OrientationGizmoBindingTest, PointerOverTheElementLightsThePartAndOverAChildNothing) {
  test_support::PointerScript pointer(*panel_);
  pointer.MoveTo(At(0.5f + kArm, 0.5f));
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(Gizmo().highlighted(), 1);
  pointer.MoveTo(Vector2(105, 55));  // over the badge, a child of the view
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(Gizmo().highlighted(), -1);
  pointer.MoveTo(Vector2(700, 500));  // over no element
  PlayerLoop::RunFrame(0.02);
  EXPECT_EQ(Gizmo().highlighted(), -1);
}

}  // namespace
}  // namespace appweave
