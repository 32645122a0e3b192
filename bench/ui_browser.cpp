// The browser page's frame: the page built on its document over a workspace of 1,000 takes, 200
// body descriptions and 100 avatars (one of each selected), its orbit camera looking at the
// character's head and the overlay anchor, the controller idle in mode 1. One player-loop frame
// runs every watcher of the page, the per-frame routines (playback controls, recording status,
// live output shortcut and runs, overlay placement, name label, guidance hint, header) and the
// panel's layout; the frame's time is reported against the 16.7 ms of a 60 Hz frame and its
// allocations counted with tests/support/AllocationCounter (aim: none on an idle frame).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

constexpr int kTakes = 1000;
constexpr int kDescriptions = 200;
constexpr int kAvatars = 100;
constexpr double kFrame = 1.0 / 60.0;

class QuietMessages final : public IMessageQueue {
 public:
  void Post(std::string_view, MessageKind) override {}
};
class QuietTelemetry final : public ITelemetry {
 public:
  void Send(std::int32_t, std::int32_t, const TelemetryProperties&) override {}
  void ClearUser() override {}
};

class BenchOrbitCamera final : public IOrbitCamera {
 public:
  engine::Ref<engine::Camera> GetCamera() const override { return GetComponent<engine::Camera>(); }
  bool IsOrthographic() const override { return false; }
  void SetOrthographic(bool) override {}
  void ViewPresetPlusX() override {}
  void ViewPresetMinusX() override {}
  void ViewPresetTop() override {}
  void ViewPresetPlusZ() override {}
  void ViewPresetMinusZ() override {}
  void ViewPresetOrthographic() override {}
  void ResetView() override {}
  void FollowTarget(engine::Vector3) override {}
};

struct Scene {
  std::string folder;
  engine::Ref<engine::GameObject> page;
  engine::Ref<engine::GameObject> controllerObject;
  engine::Ref<engine::GameObject> cameraObject;
  engine::Ref<engine::GameObject> head;
  engine::Ref<browser::BrowserPages> browser;

  Scene() {
    folder = (std::filesystem::temp_directory_path() / "bench-ui-browser").string();
    std::filesystem::remove_all(folder);
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (folder + "/data").c_str(), 1);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (folder + "/cache").c_str(), 1);
    engine::Application::SetVersion("0.1.0");
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(1920, 1080);
    AppState::ResetToDefaults();
    *AppState::Settings = AppSettings();
    MessageQueueSeam::Install(std::make_shared<QuietMessages>());
    TelemetrySeam::Install(std::make_shared<QuietTelemetry>());
    const std::shared_ptr<Workspace> workspace = Workspace::Create(folder + "/workspace");
    AppState::CurrentWorkspace = workspace;
    for (int i = 0; i < kTakes; ++i) {
      auto take = std::make_shared<TakeRecord>();
      take->Name = "take " + std::to_string(i);
      workspace->Takes.push_back(take);
    }
    for (int i = 0; i < kDescriptions; ++i) {
      auto entry = std::make_shared<TakeDetails>();
      entry->Name = "performer " + std::to_string(i);
      workspace->TakeDetailsList.push_back(entry);
    }
    for (int i = 0; i < kAvatars; ++i) {
      auto avatar = std::make_shared<AvatarDescriptorRecord>();
      avatar->Name = "avatar " + std::to_string(i);
      avatar->boneNames = {"hips", "spine", "head"};
      workspace->Avatars.push_back(avatar);
    }
    workspace->TakeDetailsList[7]->Selected = true;
    workspace->Avatars[3]->Selected = true;

    RegisterFrameworkElements();
    page = engine::GameObject::Create("browser");
    auto document = page->AddComponent<engine::UIDocument>();
    document->panelSettings = std::make_shared<engine::PanelSettings>();
    document->visualTreeAsset = engine::VisualTreeAsset::Load(browser::BrowserTexts::kDocumentPath);
    document->SetEnabled(false);
    document->SetEnabled(true);
    page->AddComponent<ContextMenuPanel>();
    controllerObject = engine::GameObject::Create("controller");
    controllerObject->SetActive(false);
    auto controller = controllerObject->AddComponent<MainController>();
    controller->Mode = 1;
    controller->Running = true;
    cameraObject = engine::GameObject::Create("orbit camera");
    // The camera only projects the labels here: the 3D view's own drawing is not the page's.
    cameraObject->AddComponent<engine::Camera>()->SetEnabled(false);
    head = engine::GameObject::Create("head");
    head->transform()->SetPosition(engine::Vector3(0, 0, 4));
    controller->OverlayRoot = head;
    browser = page->AddComponent<browser::BrowserPages>();
    browser->Controller = controller;
    browser->OrbitCamera = cameraObject->AddComponent<BenchOrbitCamera>();
    browser->ListItemTemplate = LoadUiDocument(std::string(ui::UiTexts::kListRowTemplatePath));
    const engine::Ref<engine::GameObject> headRef = head;
    browser->HeadAnchorProbe = [headRef] { return headRef->transform(); };
    // Warm up: the page builds, the edges settle, every routine reaches its steady step.
    engine::PlayerLoop::RunFrames(120, kFrame);
  }
  ~Scene() {
    engine::Object::DestroyImmediate(page);
    engine::Object::DestroyImmediate(controllerObject);
    engine::Object::DestroyImmediate(cameraObject);
    engine::Object::DestroyImmediate(head);
    engine::PlayerLoop::Reset();
    AppState::CurrentWorkspace.reset();
    AppState::ResetToDefaults();
    MessageQueueSeam::Install(nullptr);
    TelemetrySeam::Install(nullptr);
    std::filesystem::remove_all(folder);
  }
};

void BM_BrowserPageFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.browser->built()) {
    state.SkipWithError("the browser page did not build");
    return;
  }
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    engine::PlayerLoop::RunFrame(kFrame);
    allocations += scope.Count();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["takes"] = kTakes;
  state.counters["descriptions"] = kDescriptions;
  state.counters["avatars"] = kAvatars;
}
BENCHMARK(BM_BrowserPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
