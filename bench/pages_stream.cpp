// The stream control section's status report: reading a 40-line report as the 0.5 s refresh does
// (the report view's parse into its parts), and the allocations of a refresh once the report's
// storage has grown to the report's shape (expected: none). The whole refresh into the labels.
// The stream sections' watchers: a player-loop frame of the stream section's document with both
// sections built and a stream to the receiver running, against the same frame without the
// sections; allocations per frame counted (expected: none added by the sections).
#include <benchmark/benchmark.h>

#include <string>

#include "app/bridges/OscClock.h"
#include "app/core/AppState.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/StreamControlSection.h"
#include "app/ui/pages/StreamOutputSection.h"
#include "app/ui/pages/StreamReportView.h"
#include "app/ui/pages/StreamStatusReport.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/support/AllocationCounter.h"

namespace {

std::string FortyLineReport() {
  std::string text = "STREAM: Live | port 14043 | extra\r\nSending: 60 fps\r\n";
  text += "Target: 127.0.0.1:14043 | second port off\r\nRate: 59.8 Hz | 0 dropped\r\nFormat: format 1\r\n";
  text += "Devices: gloveL left01234 | gloveR right5678 | tracker t0000\r\n";
  for (int i = 0; i < 34; ++i) text += "Channel " + std::to_string(i) + ": 55 bones, 60 fps, 0 dropped\r\n";
  return text;
}

void BM_RefreshStatusReport(benchmark::State& state) {
  const std::string text = FortyLineReport();
  appweave::ui::StreamStatusReport report;
  report.Parse(text);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    report.Parse(text);
    allocations += scope.Count();
    benchmark::DoNotOptimize(report.FurtherLines.data());
  }
  state.counters["allocations_per_refresh"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RefreshStatusReport)->Unit(benchmark::kMicrosecond);

constexpr double kFrame = 1.0 / 60.0;

class SectionHost : public appweave::ui::UiPanelBase {};

// The stream section's document on a 1920 x 1080 screen, with both sections when asked.
struct StreamScene {
  std::shared_ptr<engine::PanelSettings> settings = std::make_shared<engine::PanelSettings>();
  engine::Ref<SectionHost> host;
  std::shared_ptr<appweave::ui::StreamControlSection> control;

  explicit StreamScene(bool withSections) {
    using namespace appweave;
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(1920, 1080);
    OscClock::SetVirtual(1000);
    auto object = engine::GameObject::Create("ui");
    auto document = object->AddComponent<engine::UIDocument>();
    document->panelSettings = settings;
    document->visualTreeAsset = engine::VisualTreeAsset::Load("UI/Pages/StreamSection.xml");
    document->SetEnabled(false);
    document->SetEnabled(true);
    host = object->AddComponent<SectionHost>();
    auto menus = object->AddComponent<ContextMenuPanel>();
    engine::PlayerLoop::RunFrames(1, kFrame);
    AppState::Settings->OscOutputFormat = 11;
    AppState::Settings->OscHost = "127.0.0.1";
    AppState::StreamActive = true;
    AppState::ActivityRunning = true;
    AppState::StreamingStatus.clear();
    if (withSections) {
      engine::VisualElement& root = *document->rootVisualElement();
      ui::StreamOutputSection::Build(root, host, menus, nullptr, true, nullptr);
      ui::StreamControlSection::Arguments args;
      args.host = host;
      args.remoteState = [] {
        RemoteControlState state;
        state.StatusStamp = state.HeartbeatStamp = OscClock::Now();
        return state;
      };
      control = ui::StreamControlSection::Build(root, std::move(args));
    }
    engine::PlayerLoop::RunFrames(60, kFrame);  // settled: every watcher has seen its value
  }
  ~StreamScene() {
    engine::PlayerLoop::Reset();
    appweave::OscClock::UseSteadyClock();
    appweave::AppState::ActivityRunning = false;
  }
};

void RunSceneFrames(benchmark::State& state, bool withSections) {
  StreamScene scene(withSections);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    engine::PlayerLoop::RunFrame(kFrame);
    allocations += scope.Count();
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_StreamDocumentFrame(benchmark::State& state) { RunSceneFrames(state, false); }
BENCHMARK(BM_StreamDocumentFrame)->Unit(benchmark::kMicrosecond);

void BM_StreamSectionsFrame(benchmark::State& state) { RunSceneFrames(state, true); }
BENCHMARK(BM_StreamSectionsFrame)->Unit(benchmark::kMicrosecond);

// One refresh of the report view: the 40-line report parsed and its texts set into the labels.
void BM_RefreshStatusReportView(benchmark::State& state) {
  StreamScene scene(false);
  auto view = std::make_shared<appweave::ui::StreamReportView>(
      *scene.host->GetComponent<engine::UIDocument>()->rootVisualElement());
  appweave::AppState::StreamingStatus = FortyLineReport();
  view->Refresh();
  for (auto _ : state) {
    view->Refresh();
    benchmark::DoNotOptimize(view.get());
  }
}
BENCHMARK(BM_RefreshStatusReportView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
