#pragma once
// The take editor page on its own document over a workspace of generated takes (Walk, Jump, Run,
// each 100 frames), with the context-menu panel, pointer tracker and Space-key relay beside it, a
// review controller whose own routines stay off, a recording fake of the export flow and the pages'
// export option rows. A take is "loaded" by giving the controller a slot with a clip and making it
// the shown take; input goes through the engine's input source. The page's view has an orbit camera
// that turns to its presets and a scene gizmo over it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/avatar/AvatarSlot.h"
#include "app/core/AppState.h"
#include "app/core/StudioViewObjects.h"
#include "app/core/Workspace.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/seams/ExportFlow.h"
#include "app/ui/framework/seams/OptionRowBinder.h"
#include "app/ui/pages/ExportOptionRow.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/menukit/MenuView.h"
#include "platform/scenegizmo/SceneGizmo.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave::browser {

// Keeps what each export was asked for; the routine ends at once, or is Routine's when set.
class RecordingExportFlow final : public ui::IExportFlow {
 public:
  struct Call {
    std::vector<std::shared_ptr<TakeRecord>> Takes;
    SettingsDataSubsection Options;
  };
  engine::IEnumerator ExportRoutine(ui::UiPagePanel& page, std::vector<std::shared_ptr<TakeRecord>> takes,
                                    engine::Ref<PlatformVariantSet>, SettingsDataSubsection options) override {
    calls.push_back({std::move(takes), options});
    return Routine ? Routine(page) : engine::IEnumerator();
  }
  std::vector<Call> calls;
  std::function<engine::IEnumerator(ui::UiPagePanel&)> Routine;
};

// An orbit camera whose side presets turn it to look at the pivot from that side (as the view's
// own camera does), so that a gizmo click shows in its forward direction.
class TurningOrbitCamera final : public IOrbitCamera {
 public:
  engine::Ref<engine::Camera> GetCamera() const override { return GetComponent<engine::Camera>(); }
  bool IsOrthographic() const override { return orthographic_; }
  void SetOrthographic(bool orthographic) override { orthographic_ = orthographic; }
  void ViewPresetPlusX() override { LookAlong(engine::Vector3(-1, 0, 0)); }
  void ViewPresetMinusX() override { LookAlong(engine::Vector3(1, 0, 0)); }
  void ViewPresetTop() override { LookAlong(engine::Vector3(0, -1, 0), engine::Vector3(0, 0, 1)); }
  void ViewPresetPlusZ() override { LookAlong(engine::Vector3(0, 0, -1)); }
  void ViewPresetMinusZ() override { LookAlong(engine::Vector3(0, 0, 1)); }
  void ViewPresetOrthographic() override { orthographic_ = true; }
  void ResetView() override { orthographic_ = false; }
  void FollowTarget(engine::Vector3) override {}

 private:
  void LookAlong(engine::Vector3 forward, engine::Vector3 up = engine::Vector3::up) {
    transform()->SetRotation(engine::Quaternion::LookRotation(forward, up));
  }
  bool orthographic_ = false;
};

class TakeEditorTest : public test_support::CoreTest {
 protected:
  static constexpr double kFrame = 0.05;
  static constexpr std::uint32_t kTakeFrames = 100;

  void SetUp() override {
    CoreTest::SetUp();
    workspace_ = Workspace::Create(Folder() + "/workspace");
    AppState::CurrentWorkspace = workspace_;
    const std::string store = Folder() + "/rec/ObjsFrame.packets.bin";
    test_support::WriteStore(store, test_support::GeneratedRecords(kTakeFrames));
    for (const char* name : {"Walk", "Jump", "Run"}) {
      NewTakeData data;
      data.Name = name;
      data.DataFiles[0] = store;
      data.Settings = std::make_shared<AppSettings>();
      data.Details = std::make_shared<TakeDetails>();
      workspace_->AddTake(data);
    }
    for (const char* name : {"robot", "knight"}) {
      auto avatar = std::make_shared<AvatarDescriptorRecord>();
      avatar->Name = name;
      workspace_->Avatars.push_back(avatar);
    }
    AppState::Settings->LayoutSize0 = AppState::Settings->LayoutSize1 = AppState::Settings->LayoutSize2 = -1.0f;
    ui::ExportFlowSeam::Install(exports_);
    ui::OptionRowBinderSeam::Install(std::make_shared<ui::ExportOptionRow>());
    RegisterFrameworkElements();
    controllerObject_ = engine::GameObject::Create("review");
    controllerObject_->SetActive(false);
    controller_ = controllerObject_->AddComponent<TakeReviewController>();
    slotObject_ = engine::GameObject::Create("slot");
    slotObject_->SetActive(false);
    slot_ = slotObject_->AddComponent<AvatarSlot>();

    object_ = engine::GameObject::Create("take editor");
    document_ = object_->AddComponent<engine::UIDocument>();
    document_->panelSettings = std::make_shared<engine::PanelSettings>();
    document_->visualTreeAsset = engine::VisualTreeAsset::Load(TakeEditorTexts::kDocumentPath);
    document_->SetEnabled(false);
    document_->SetEnabled(true);
    object_->AddComponent<ContextMenuPanel>();
    object_->AddComponent<ui::UiPointerTracker>();
    object_->AddComponent<SpaceKeyRelay>();
    page_ = object_->AddComponent<TakeEditorPanel>();
    page_->mainController = controller_;
    // The view's camera at the origin looking along +z, with the gizmo over it.
    cameraObject_ = engine::GameObject::Create("orbit camera");
    cameraObject_->AddComponent<engine::Camera>();
    page_->orbitCamera = cameraObject_->AddComponent<TurningOrbitCamera>();
    gizmoObject_ = engine::GameObject::Create("gizmo");
    gizmoObject_->AddComponent<scenegizmo::SceneGizmo>();
    page_->gizmoObject = gizmoObject_;
    page_->takeItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
    // Built, and the frame's edges opened (two 0.2 s steps) so that nothing moves under a drag.
    Frames(15);
    ASSERT_TRUE(page_->built());
  }
  void TearDown() override {
    menukit::MenuView::DismissCurrent();
    engine::Object::DestroyImmediate(object_);
    engine::Object::DestroyImmediate(slotObject_);
    engine::Object::DestroyImmediate(controllerObject_);
    engine::Object::DestroyImmediate(cameraObject_);
    engine::Object::DestroyImmediate(gizmoObject_);
    engine::Input::Source().Reset();
    engine::PlayerLoop::Reset();
    ui::ExportFlowSeam::Install(nullptr);
    ui::OptionRowBinderSeam::Install(nullptr);
    AppState::CurrentWorkspace.reset();
    CoreTest::TearDown();
  }

  static void Frames(int count) { engine::PlayerLoop::RunFrames(count, kFrame); }
  engine::VisualElement& Root() { return *document_->rootVisualElement(); }
  engine::VisualElement& Named(std::string_view name) { return *Root().Q(name); }
  std::vector<std::shared_ptr<TakeRecord>>& Takes() { return workspace_->Takes; }
  TakeTimeline& Timeline() { return *page_->Timeline(); }

  // A clip of frames frames; hasData(i) tells whether frame i holds data.
  template <class HasData>
  static std::shared_ptr<RecordedClip> MakeClip(std::int32_t frames, HasData hasData) {
    auto clip = std::make_shared<RecordedClip>();
    clip->FrameValues.resize(static_cast<std::size_t>(frames));
    clip->HasData.resize(static_cast<std::size_t>(frames));
    for (std::int32_t i = 0; i < frames; ++i) clip->HasData[static_cast<std::size_t>(i)] = hasData(i);
    return clip;
  }
  static std::shared_ptr<RecordedClip> MakeClip(std::int32_t frames) {
    return MakeClip(frames, [](std::int32_t) { return true; });
  }
  // Selects take i (as the list would) and has the controller show it with clip.
  void SelectAndLoad(std::size_t i, std::shared_ptr<RecordedClip> clip) {
    for (const auto& take : Takes()) take->Selected = false;
    Takes()[i]->Selected = true;
    slot_->SetClip(std::make_shared<RecordedClipView>(std::move(clip)));
    controller_->PrimarySlot = slot_;
    controller_->ShownTake = Takes()[i];
    Frames(2);
  }

  // Mouse input, one frame per step; positions in panel points (y down).
  void MoveTo(engine::VisualElement& element, engine::Vector2 local) {
    const engine::Vector2 world = element.LocalToWorld(local);
    const engine::Vector2 screen = element.panel()->PanelToScreen(world);
    engine::Input::Source().SetMousePosition(engine::Vector3(screen.x, screen.y, 0));
  }
  void Button(bool down) { engine::Input::Source().SetMouseButton(0, down); }
  // Presses on the track at fraction from, moves to fraction to over a few frames, releases.
  void DragOnTrack(float from, float to) {
    engine::VisualElement& track = *Timeline().Track;
    const float w = track.layout().width;
    const float y = track.layout().height / 2.0f;
    MoveTo(track, {TakeTimeline::FractionToX(from, w, TakeTimeline::kPad), y});
    Frames(1);
    Button(true);
    Frames(1);
    MoveTo(track, {TakeTimeline::FractionToX(to, w, TakeTimeline::kPad), y});
    Frames(2);
    Button(false);
    Frames(2);
  }

  std::shared_ptr<Workspace> workspace_;
  std::shared_ptr<RecordingExportFlow> exports_ = std::make_shared<RecordingExportFlow>();
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::GameObject> controllerObject_;
  engine::Ref<engine::GameObject> slotObject_;
  engine::Ref<engine::GameObject> cameraObject_;
  engine::Ref<engine::GameObject> gizmoObject_;
  engine::Ref<engine::UIDocument> document_;
  engine::Ref<TakeReviewController> controller_;
  engine::Ref<AvatarSlot> slot_;
  engine::Ref<TakeEditorPanel> page_;
};

}  // namespace appweave::browser
