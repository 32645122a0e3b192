// The page services on a document of 2,000 buttons with tooltips under the popup layer: one hover
// step (the pointer tracker's pick under the mouse, the hover routine's owner check and the
// tooltip's placement beside its owner) while the pointer rests on one owner, counted with the
// replaced operator new of tests/support/AllocationCounter (it must allocate nothing); the same
// with the whole player loop frame around it; and a popup placement alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

// Times tooltip work on a scene that has already settled. Scene builds the button grid, puts it
// beneath the popup document, parks the mouse on one button and runs a few frames; the benchmarks
// then repeat their step with nothing moving. Each run builds its own Scene, because the player
// loop, screen and input are reached through static calls and shared by the whole process.
// Allocations are summed from a scope opened inside each iteration, and Report turns the sum into
// a figure per iteration.
constexpr int kElements = 2000;
constexpr double kFrame = 1.0 / 60.0;

struct Scene {
  std::shared_ptr<engine::PanelSettings> settings = std::make_shared<engine::PanelSettings>();
  engine::Ref<ui::PopupLayerService> service;
  engine::Ref<ui::UiPointerTracker> tracker;
  engine::VisualElement* target = nullptr;

  Scene() {
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(1920, 1080);
    // 40 rows of 50 buttons, each 36 × 20 px, with a tooltip.
    std::string xml = "<Document><VisualElement name=\"grid\" style=\"position: absolute; left: 0; top: 0; right: 0; bottom: 0; flex-direction: row; flex-wrap: wrap\">";
    for (int i = 0; i < kElements; ++i) {
      xml += "<Button name=\"b" + std::to_string(i) + "\" tooltip=\"Button " + std::to_string(i) +
             "\" style=\"width: 36px; height: 20px\"/>";
    }
    xml += "</VisualElement></Document>";
    auto object = engine::GameObject::Create("ui");
    auto document = object->AddComponent<engine::UIDocument>();
    document->panelSettings = settings;
    document->visualTreeAsset = engine::VisualTreeAsset::Load(ui::PageTexts::kPopupLayerDocument);
    // Switched off and on once the settings and the asset are both set, so that enabling sees them
    // before rootVisualElement() is used below.
    document->SetEnabled(false);
    document->SetEnabled(true);
    auto holder = std::make_shared<engine::VisualElement>();
    // CloneTree needs an element to fill, so the grid is first cloned into a throwaway holder.
    // Inserting it at index 0 puts it before the popup layer's elements, which therefore stay on
    // top of the buttons.
    engine::VisualTreeAsset::Parse(xml, "grid.xml")->CloneTree(*holder);
    document->rootVisualElement()->Insert(0, holder->Children()[0]);
    tracker = object->AddComponent<ui::UiPointerTracker>();
    service = object->AddComponent<ui::PopupLayerService>();
    engine::PlayerLoop::RunFrames(2, kFrame);
    // The names run from b0 to b1999, so kElements must stay above 1025 for this button to exist;
    // the next line dereferences the result. The frames run before it give the grid a layout,
    // without which the button has no centre to aim at.
    target = document->rootVisualElement()->Q("b1025");
    const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(settings->panel(), *target);
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::PlayerLoop::RunFrames(5, kFrame);
  }
  ~Scene() { engine::PlayerLoop::Reset(); }
};

void Report(benchmark::State& state, long long allocations) {
  // Converted to double before dividing, so a rare allocation still shows: 1 in 1000 iterations
  // gives 0.001, not 0.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["elements"] = kElements;
}

void BM_HoverStep(benchmark::State& state) {
  Scene scene;
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    // The tracker goes first, since the hover step works from the element it picked.
    scene.tracker->Refresh();
    scene.service->HoverStep();
    allocations += scope.Count();
  }
  // Tells whether a tooltip was up after the loop; at 0 the timing is not that of a resting hover.
  state.counters["owner shown"] = scene.service->HoverPopup() != nullptr ? 1 : 0;
  Report(state, allocations);
}
BENCHMARK(BM_HoverStep)->Unit(benchmark::kMicrosecond);

void BM_HoverFrame(benchmark::State& state) {
  Scene scene;
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    engine::PlayerLoop::RunFrame(kFrame);
    allocations += scope.Count();
  }
  Report(state, allocations);
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMicrosecond);

void BM_PlacePopup(benchmark::State& state) {
  Scene scene;
  engine::VisualElement& popup = scene.service->Template(ui::PopupPlacement::BelowCenter);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    scene.service->PlacePopup(popup, *scene.target, ui::PopupPlacement::BelowCenter);
    allocations += scope.Count();
  }
  Report(state, allocations);
}
BENCHMARK(BM_PlacePopup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
