// The UI framework on a page of 500 number fields bound to a model (one watcher each, polling its
// getter every frame) beside a message view: an idle frame of the whole player loop (counted with
// the replaced operator new of tests/support/AllocationCounter: it must allocate nothing once
// warm), and a burst of four posted messages shown by the view (popup, rows, history).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/MessageQueueStore.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;


constexpr int kWatchers = 500;
constexpr double kFrame = 1.0 / 60.0;

class BenchPanel : public ui::UiPanelBase {};

struct Scene {
  std::shared_ptr<engine::PanelSettings> settings = std::make_shared<engine::PanelSettings>();
  std::shared_ptr<ui::MessageQueueStore> store = std::make_shared<ui::MessageQueueStore>();
  std::vector<float> model = std::vector<float>(kWatchers, 0.0f);
  engine::Ref<BenchPanel> panel;
  std::unique_ptr<ui::MessageQueue> view;

  explicit Scene(bool withWatchers = true, bool withView = true) {
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(1920, 1080);
    std::string xml = "<Document><ScrollView name=\"fields\">";
    for (int i = 0; i < kWatchers; ++i) xml += "<FloatField name=\"f" + std::to_string(i) + "\"/>";
    xml += "</ScrollView></Document>";
    auto fields = engine::GameObject::Create("fields");
    auto document = fields->AddComponent<engine::UIDocument>();
    document->panelSettings = settings;
    document->visualTreeAsset = engine::VisualTreeAsset::Parse(xml, "bench.xml");
    document->SetEnabled(false);
    document->SetEnabled(true);
    panel = fields->AddComponent<BenchPanel>();

    auto messages = engine::GameObject::Create("messages");
    auto area = messages->AddComponent<engine::UIDocument>();
    area->panelSettings = settings;
    area->visualTreeAsset = engine::VisualTreeAsset::Load(ui::UiTexts::kMessageAreaDocument);
    area->SetEnabled(false);
    area->SetEnabled(true);
    auto owner = messages->AddComponent<BenchPanel>();
    engine::PlayerLoop::RunFrames(2, kFrame);

    auto fieldList = ui::UiPanelBase::GetRootElement(*panel).Query<engine::FloatField>();
    for (int i = 0; i < (withWatchers ? kWatchers : 0); ++i) {
      float* value = &model[static_cast<std::size_t>(i)];
      panel->BindFloatField(*fieldList[static_cast<std::size_t>(i)], [value](float v) { *value = v; },
                            [value] { return *value; });
    }
    MessageQueueSeam::Install(store);
    if (withView) view = std::make_unique<ui::MessageQueue>(*owner, store);
    engine::PlayerLoop::RunFrames(5, kFrame);
  }
  ~Scene() {
    view.reset();
    MessageQueueSeam::Install(nullptr);
    engine::PlayerLoop::Reset();
  }
};

void BM_IdleFrame(benchmark::State& state) {
  Scene scene(state.range(0) != 0, state.range(1) != 0);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    engine::PlayerLoop::RunFrame(kFrame);
    allocations += scope.Count();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["watchers"] = state.range(0) != 0 ? kWatchers : 0;
}
BENCHMARK(BM_IdleFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_MessageBurst(benchmark::State& state) {
  Scene scene;
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) appweave::MessageQueue::Post("message " + std::to_string(n++), MessageKind::Warning);
    // The burst is shown in the next frame; the view waits for the next post a frame later.
    engine::PlayerLoop::RunFrames(2, kFrame);
  }
  state.counters["history"] = static_cast<double>(scene.store->HistorySize());
}
BENCHMARK(BM_MessageBurst)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
