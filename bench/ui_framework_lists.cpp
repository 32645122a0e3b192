// The UI framework's lists and indicators. A 2,000-row tree (a root, 40 groups of 49 rows) in a
// row list on a 1920 x 1080 panel with the framework's row sheet: the SetItems call alone and
// with the frames until its geometry pass has run (the same labels again, every label another,
// and the first fill of an empty list, which makes all 10,000 elements), a filter that matches the 40 groups switched
// on and off (with the frames until it shows: the engine restyles and lays out the 1,959 rows
// that change), and one geometry pass alone. Then repaints of an animating gradient strip and of a busy progress
// pulse, counted with the replaced operator new of tests/support/AllocationCounter: both must
// allocate nothing once warm.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/ProgressPulseElement.h"
#include "app/ui/framework/RowListController.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

constexpr int kRows = 2000;
constexpr double kFrame = 1.0 / 60.0;

// A sheet of the framework as the build ships it (<build>/resources/UI/Framework/).
std::shared_ptr<const engine::StyleSheet> FrameworkSheet(const std::string& name) {
  std::ifstream in(engine::Resources::Folder() / "UI" / "Framework" / name);
  std::ostringstream text;
  text << in.rdbuf();
  return engine::StyleSheetParser::Parse(text.str(), name);
}

struct TreePage {
  engine::Panel panel;
  engine::ScrollView* host = nullptr;
  RowListController controller{RowListStyle{24, 2, 12, engine::Color(0.75f, 0.75f, 0.75f, 1)}};
  std::vector<std::string> labels;
  std::vector<std::string> renamed;  // every label another
  std::vector<int> parents;

  TreePage() {
    engine::PlayerLoop::Reset();
    panel.SetScreenSize(1920, 1080);
    panel.visualTree().AddStyleSheet(FrameworkSheet("RowList.sheet"));
    auto scroll = std::make_shared<engine::ScrollView>();
    scroll->style().SetNumber(engine::StyleProperty::FlexGrow, 1);
    host = scroll.get();
    panel.visualTree().Add(scroll);
    controller.Attach(*host);
    for (int i = 0; i < kRows; ++i) {
      const bool group = i > 0 && (i - 1) % 50 == 0;
      labels.push_back(i == 0 ? "Root" : group ? "Group " + std::to_string(i) : "Bone " + std::to_string(i));
      renamed.push_back(i == 0 ? "Base" : group ? "Set " + std::to_string(i) : "Joint " + std::to_string(i));
      parents.push_back(i == 0 ? -1 : group ? 0 : i - (i - 1) % 50);
    }
  }
  // Three updates to the visibility pass, one to the geometry pass.
  static void Settle() { engine::PlayerLoop::RunFrames(4, kFrame); }
};

// The call alone, with the labels the list shows already (the rows' elements serve again).
void BM_RowListSetItems2000(benchmark::State& state) {
  TreePage page;
  for (auto _ : state) {
    page.controller.SetItems(page.labels, page.parents);
    state.PauseTiming();
    TreePage::Settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RowListSetItems2000)->Unit(benchmark::kMillisecond);

// The call and the four frames after it: the new elements' first styles and layout, the
// visibility pass and the geometry pass.
void BM_RowListSetItemsShown2000(benchmark::State& state) {
  TreePage page;
  for (auto _ : state) {
    page.controller.SetItems(page.labels, page.parents);
    TreePage::Settle();
  }
}
BENCHMARK(BM_RowListSetItemsShown2000)->Unit(benchmark::kMillisecond);

// The same with every label changed each time: every row's text and name are new.
void BM_RowListSetItemsRenamedShown2000(benchmark::State& state) {
  TreePage page;
  bool other = false;
  for (auto _ : state) {
    other = !other;
    page.controller.SetItems(other ? page.renamed : page.labels, page.parents);
    TreePage::Settle();
  }
}
BENCHMARK(BM_RowListSetItemsRenamedShown2000)->Unit(benchmark::kMillisecond);

// The first fill of an empty list: 2,000 rows (10,000 elements) made, styled and laid out; the
// list is emptied again outside the timing.
void BM_RowListSetItemsFirstShown2000(benchmark::State& state) {
  TreePage page;
  const std::vector<int> none;
  for (auto _ : state) {
    page.controller.SetItems(page.labels, page.parents);
    TreePage::Settle();
    state.PauseTiming();
    page.controller.SetItems({}, none);
    TreePage::Settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RowListSetItemsFirstShown2000)->Unit(benchmark::kMillisecond);

void BM_RowListFilter2000(benchmark::State& state) {
  TreePage page;
  page.controller.SetItems(page.labels, page.parents);
  TreePage::Settle();
  bool on = false;
  for (auto _ : state) {
    on = !on;
    page.controller.SetFilter(on ? "group" : "");  // 40 groups and the root, then all rows
    TreePage::Settle();
  }
}
BENCHMARK(BM_RowListFilter2000)->Unit(benchmark::kMillisecond);

void BM_RowListGeometry2000(benchmark::State& state) {
  TreePage page;
  page.controller.SetItems(page.labels, page.parents);
  TreePage::Settle();
  for (auto _ : state) page.controller.RefreshGeometry();
}
BENCHMARK(BM_RowListGeometry2000)->Unit(benchmark::kMillisecond);

// Repaints of one element after warm-up: time per repaint and the allocations counted over the
// timed repaints (reported; must be 0).
template <class Prepare>
void RepaintCounted(benchmark::State& state, engine::VisualElement& element, Prepare prepare) {
  for (int i = 0; i < 3; ++i) {
    prepare(i);
    engine::MeshGenerationContext::Regenerate(element);
  }
  long long allocations = 0;
  int i = 0;
  std::size_t commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(i++);
    state.ResumeTiming();
    const test_support::AllocationScope scope;
    engine::MeshGenerationContext::Regenerate(element);
    allocations += scope.Count();
    commands += element.displayList().commands.size();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["commands"] = static_cast<double>(commands) / static_cast<double>(state.iterations());
}

void BM_GradientStripRepaint(benchmark::State& state) {
  engine::PlayerLoop::Reset();
  engine::Panel panel;
  panel.SetScreenSize(1920, 1080);
  panel.visualTree().AddStyleSheet(FrameworkSheet("Indicators.sheet"));
  auto strip = std::make_shared<GradientStripElement>();
  strip->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(256));
  strip->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(118));
  panel.visualTree().Add(strip);
  strip->SetAnimating(true);
  // Frames of 16 ms move the sweep on: both strokes, each with its key count.
  RepaintCounted(state, *strip, [](int) { engine::PlayerLoop::RunFrame(0.016); });
}
BENCHMARK(BM_GradientStripRepaint)->Unit(benchmark::kMicrosecond);

void BM_ProgressPulseRepaint(benchmark::State& state) {
  engine::PlayerLoop::Reset();
  engine::Panel panel;
  panel.SetScreenSize(1920, 1080);
  panel.visualTree().AddStyleSheet(FrameworkSheet("Indicators.sheet"));
  auto pulse = std::make_shared<ProgressPulseElement>();
  pulse->style().SetLength(engine::StyleProperty::Width, engine::Length::Pixels(300));
  pulse->style().SetLength(engine::StyleProperty::Height, engine::Length::Pixels(8));
  panel.visualTree().Add(pulse);
  pulse->SetProgress(0.6f);
  pulse->SetBusy(true);
  RepaintCounted(state, *pulse, [](int) { engine::PlayerLoop::RunFrame(0.033); });
}
BENCHMARK(BM_ProgressPulseRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
