// The capture area page on its document with a 500 px floor map and an area set-up controller
// whose own routines stay off (stand-in scene parts): one map repaint as the page asks for it
// after every hover change or drag update (the hovered handle alternates between a corner and an
// edge, so each repaint draws a highlighted handle and its guide lines), and one hit test.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/ui/framework/FrameworkElements.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/app/core/RecordingViewSceneObjects.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

constexpr double kFrame = 1.0 / 60.0;

// The object itself is not handed back; callers keep just the component.
template <class T>
engine::Ref<T> Part(const char* name) {
  return engine::GameObject::Create(name)->AddComponent<T>();
}

// Each benchmark builds its own page, and the loop is reset at both ends, so the scene of one run
// does not carry over into the next.
struct Page {
  engine::Ref<browser::CaptureAreaPanel> panel;

  Page() {
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(1920, 1080);
    RegisterFrameworkElements();
    const auto controllerObject = engine::GameObject::Create("AreaView");
    // Switched off before the component is added, so that the controller's routines do not start
    // on attaching; its fields and the running flag are therefore filled in by hand below.
    controllerObject->SetActive(false);
    const auto controller = controllerObject->AddComponent<AreaSetupViewController>();
    const auto serviceObject = engine::GameObject::Create("Service");
    serviceObject->SetActive(false);
    controller->Service = serviceObject->AddComponent<ServiceHostComponent>();
    controller->Ground = Part<appweave::test_support::RecordingGroundRing>("Ground");
    controller->Outline = Part<appweave::test_support::RecordingAreaBoxView>("Outline");
    controller->FrontCamera = Part<ViewCamera>("Front");
    controller->SideCamera = Part<ViewCamera>("Side");
    controller->OverviewCamera = Part<ViewCamera>("Overview");
    controller->Renderer = Part<ViewportRendererStandIn>("Renderer");
    controller->AdjustTarget = engine::GameObject::Create("Floor")->transform();
    controller->Running = true;
    const auto object = engine::GameObject::Create("area-page");
    const auto document = object->AddComponent<engine::UIDocument>();
    document->panelSettings = std::make_shared<engine::PanelSettings>();
    document->visualTreeAsset = engine::VisualTreeAsset::Load(browser::SetupTexts::kCaptureAreaDocument);
    // The document was added before it had settings or a tree, so it is turned off and on again to
    // take up both.
    document->SetEnabled(false);
    document->SetEnabled(true);
    panel = object->AddComponent<browser::CaptureAreaPanel>();
    panel->Controller = controller;
    // The controller must be assigned before these frames, about 0.67 s of simulated time in which
    // the page builds itself on the document.
    engine::PlayerLoop::RunFrames(40, kFrame);
  }
  ~Page() { engine::PlayerLoop::Reset(); }
};

// Expects the total over the whole timed loop and must be called after it: 500 allocations in
// 1,000 iterations report 0.5.
void ReportAllocations(benchmark::State& state, long long allocations) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_MapRepaint(benchmark::State& state) {
  Page page;
  engine::VisualElement& map = page.panel->MapElement();
  // Setting the error also keeps the timed loop from running.
  if (!page.panel->built()) state.SkipWithError("the page did not build");
  int i = 0;
  // A first repaint ahead of the counting scope leaves one-time allocations out of the result.
  engine::MeshGenerationContext::Regenerate(map);
  ::test_support::AllocationScope scope;
  for (auto _ : state) {
    // Odd counts hover handle 3 and even ones handle 8, starting with 3, so no two timed repaints
    // in a row show the same handle.
    page.panel->HoveredHandle = (++i & 1) != 0 ? 3 : 8;
    engine::MeshGenerationContext::Regenerate(map);
    benchmark::DoNotOptimize(map.displayList().commands.size());
  }
  ReportAllocations(state, scope.Count());
}
BENCHMARK(BM_MapRepaint);

void BM_MapHitTest(benchmark::State& state) {
  Page page;
  float x = 100.0f;
  for (auto _ : state) {
    // Steps before testing: the first x is 101, the last 401, and then it wraps to 100, which
    // gives 302 positions along y = 100.
    x = x > 400.0f ? 100.0f : x + 1.0f;
    benchmark::DoNotOptimize(page.panel->HitTest(engine::Vector2(x, 100.0f)));
  }
}
BENCHMARK(BM_MapHitTest);

}  // namespace

BENCHMARK_MAIN();
