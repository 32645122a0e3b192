#pragma once
// The capture area page on its own document, its controller (the area set-up view, its own
// routines off, marked running so the page builds at once) with recording scene parts, and a
// scripted local service; input goes through the engine's input source, one change a frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/ui/framework/FrameworkElements.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/RecordingPointCloudRenderer.h"
#include "tests/app/core/RecordingViewSceneObjects.h"
#include "tests/app/core/ViewTestSupport.h"

namespace appweave::browser {

template <class T>
engine::Ref<T> NewSceneObject(const char* name, bool active = true) {
  const auto object = engine::GameObject::Create(name);
  object->SetActive(active);
  return object->AddComponent<T>();
}

// A scene object with a UI document of the given path (on a panel of its own, enabled).
inline engine::Ref<engine::UIDocument> AddPageDocument(const engine::Ref<engine::GameObject>& object, std::string_view path) {
  const auto document = object->AddComponent<engine::UIDocument>();
  document->panelSettings = std::make_shared<engine::PanelSettings>();
  document->visualTreeAsset = engine::VisualTreeAsset::Load(path);
  document->SetEnabled(false);
  document->SetEnabled(true);
  return document;
}

class CaptureAreaPageTest : public test_support::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    AppState::NavigationState = NavigationStateRecord{std::string(SetupTexts::kViewNames[0]), false, false};
    AppState::NavigationFlags = NavigationFlagSet{};
    RegisterFrameworkElements();
    controller = NewController();
    controller->Service = NewSceneObject<ServiceHostComponent>("Service", false);
    pointCloud = NewSceneObject<test_support::RecordingPointCloudRenderer>("PointCloud");
    pointCloud->Material = engine::Material::Create("points");
    controller->PointCloud = pointCloud;
    markers = NewSceneObject<test_support::RecordingMarkerSpawner>("Markers");
    ground = NewSceneObject<test_support::RecordingGroundRing>("Ground");
    outline = NewSceneObject<test_support::RecordingAreaBoxView>("Outline");
    controller->Markers = markers;
    controller->Ground = ground;
    controller->Outline = outline;
    controller->FrontCamera = NewSceneObject<ViewCamera>("FrontCamera");
    controller->SideCamera = NewSceneObject<ViewCamera>("SideCamera");
    controller->OverviewCamera = NewSceneObject<ViewCamera>("OverviewCamera");
    controller->FloorPlane = engine::GameObject::Create("Floor");
    controller->Renderer = NewSceneObject<ViewportRendererStandIn>("Renderer");
    controller->AdjustTarget = engine::GameObject::Create("Floor")->transform();
    controller->Running = true;
    ConfigureRecord(controller->Service->Host().Area());
    MakePage();
    ASSERT_TRUE(page->built());
  }
  // The page on its document, given the controller; it builds once the controller runs.
  void MakePage() {
    object = engine::GameObject::Create("area-page");
    document = AddPageDocument(object, SetupTexts::kCaptureAreaDocument);
    page = object->AddComponent<CaptureAreaPanel>();
    page->Controller = controller;
    // Long enough for the page frame's opening to settle: the map stays where it is drawn.
    Frames(40);
  }
  void TearDown() override {
    engine::Object::DestroyImmediate(object);
    engine::Input::Source().Reset();
    engine::PlayerLoop::Reset();
    CoreTest::TearDown();
  }
  // The page's view controller. By default its object stays inactive, so its own start-up and
  // per-frame work stay off: the page reads its parts and fields.
  virtual engine::Ref<AreaSetupViewController> NewController() {
    return NewSceneObject<AreaSetupViewController>("AreaView", false);
  }
  // The service's area record before the page builds (default: the service's default square).
  virtual void ConfigureRecord(AreaEndpoint& record) { (void)record; }

  static void Frames(int count, double dt = kFrame) { engine::PlayerLoop::RunFrames(count, dt); }
  engine::VisualElement& Map() { return page->MapElement(); }
  // The screen point (pixels, y up) of a point local to the map element.
  engine::Vector2 MapToScreen(engine::Vector2 local) {
    return Map().panel()->PanelToScreen(Map().LocalToWorld(local));
  }
  void MoveTo(engine::Vector2 local) {
    const engine::Vector2 at = MapToScreen(local);
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
  }
  // Press at from, move to each point in turn, release. The panel takes the pointer in the frame
  // after it moved, so every point is held for two frames.
  void DragOnMap(engine::Vector2 from, const std::vector<engine::Vector2>& path) {
    MoveTo(from);
    Frames(1);
    engine::Input::Source().SetMouseButton(0, true);
    Frames(2);
    for (const engine::Vector2& p : path) {
      MoveTo(p);
      Frames(2);
    }
    engine::Input::Source().SetMouseButton(0, false);
    Frames(2);
  }
  // Mouse button 0 held over the element for the given number of frames, then released.
  void HoldOver(engine::VisualElement& element, int frames, double dt = 0.1) {
    const engine::Rect b = element.worldBound();
    const engine::Vector2 at = element.panel()->PanelToScreen(engine::Vector2(b.x + b.width / 2, b.y + b.height / 2));
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(0, true);
    Frames(frames, dt);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(2, dt);
  }
  static constexpr double kFrame = 0.05;
  test_support::ScopedFakeService fake;
  engine::Ref<AreaSetupViewController> controller;
  engine::Ref<test_support::RecordingPointCloudRenderer> pointCloud;
  engine::Ref<test_support::RecordingMarkerSpawner> markers;
  engine::Ref<test_support::RecordingGroundRing> ground;
  engine::Ref<test_support::RecordingAreaBoxView> outline;
  engine::Ref<engine::GameObject> object;
  engine::Ref<engine::UIDocument> document;
  engine::Ref<CaptureAreaPanel> page;
};

}  // namespace appweave::browser
