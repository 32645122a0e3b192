// The UI on a 500-element page (50 rows of a label, a button and seven boxes, styled by a
// sheet): a full invalidation's styles, layout and repaint; a frame with nothing changed and a
// pointer sweep over the rows, counted with the replaced operator new of
// tests/support/AllocationCounter (both must allocate nothing once warm); and rasterising the
// page at 1920 × 1080.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/input/InputSource.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiRasterizer.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace engine;

// The hover rules give the pointer sweep styles to change as it enters and leaves rows and cells.
// A row takes 22 px of height, 20 plus a 1 px margin above and below, and BM_PointerSweep steps by
// that figure, so the two must change together.
constexpr const char* kSheet =
    "* { font-size: 13px; }"
    ".row { flex-direction: row; height: 20px; margin: 1px; background-color: #202830; }"
    ".row:hover { background-color: #304050; }"
    ".cell { width: 40px; margin-left: 2px; border-width: 1px; border-color: #556677; border-radius: 3px; }"
    ".row > .cell:hover { background-color: #aa3300; }"
    "Label { color: #e0e0e0; flex-grow: 1; }"
    "Button { width: 60px; background-color: #3366cc; }"
    ".graph { --line: #ffcc00; }";

// Builds the page and leaves it styled, laid out and painted once, so a benchmark that makes one
// starts from a settled panel. Each row holds one label, one button and seven cells, which with
// the row itself makes 10 elements, or 500 over 50 rows.
struct Page {
  Panel panel;
  std::vector<std::shared_ptr<VisualElement>> rows;

  Page() {
    panel.SetScreenSize(1920, 1080);
    VisualElement& root = panel.visualTree();
    root.AddStyleSheet(StyleSheetParser::Parse(kSheet, "bench.sheet"));
    for (int r = 0; r < 50; ++r) {
      auto row = std::make_shared<VisualElement>();
      row->AddToClassList("row");
      row->Add(std::make_shared<Label>("Row " + std::to_string(r) + " <b>bold</b>"));
      auto button = std::make_shared<Button>();
      button->SetText("Go");
      row->Add(button);
      for (int c = 0; c < 7; ++c) {
        auto cell = std::make_shared<VisualElement>();
        cell->AddToClassList("cell");
        // Only the first cell of a row draws its own content, so a repaint of the whole page
        // strokes 50 of these two-segment lines.
        if (c == 0) {
          cell->AddToClassList("graph");
          cell->generateVisualContent = [](MeshGenerationContext& ctx) {
            Painter2D& p = ctx.painter2D();
            p.strokeColor = Color(1, 0.8f, 0, 1);
            p.lineWidth = 2;
            p.BeginPath();
            p.MoveTo(Vector2(0, 10));
            p.LineTo(Vector2(20, 2));
            p.LineTo(Vector2(40, 16));
            p.Stroke();
          };
        }
        row->Add(cell);
      }
      root.Add(row);
      rows.push_back(row);
    }
    panel.UpdateStylesAndLayout();
    panel.Repaint();
  }
};

void BM_FullInvalidation(benchmark::State& state) {
  Page page;
  for (auto _ : state) {
    // The marks are set again in each iteration, since the update and repaint below use them up.
    // Style and layout are marked at the root, while repaint is marked element by element through
    // the visit.
    page.panel.visualTree().MarkStyleDirty();
    page.panel.visualTree().MarkLayoutDirty();
    page.panel.visualTree().Visit([](VisualElement& e) {
      e.MarkDirtyRepaint();
      return true;
    });
    page.panel.UpdateStylesAndLayout();
    page.panel.Repaint();
  }
}
BENCHMARK(BM_FullInvalidation)->Unit(benchmark::kMillisecond);

void BM_FrameWithNoChange(benchmark::State& state) {
  Page page;
  const std::vector<InputChange> none;
  // One empty update and repaint before counting, so that first-use allocations stay out of the
  // figure.
  page.panel.Update(none);
  page.panel.Repaint();
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    page.panel.Update(none);
    page.panel.Repaint();
    allocations += scope.Count();
  }
  // The mean over the timed frames: a single allocation in 1000 frames still shows, as 0.001.
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrameWithNoChange)->Unit(benchmark::kMicrosecond);

void BM_PointerSweep(benchmark::State& state) {
  Page page;
  // A move over every row, top to bottom, as one frame's changes.
  std::vector<InputChange> sweep;
  // Steps of 11 px, half a row's 22, give two moves per row and 100 in all. The pointer's y counts
  // up from the bottom of the screen, hence 1080 - y to go downwards; x wanders between 30 and
  // 230.
  for (int y = 0; y < 50 * 22; y += 11) {
    InputChange c;
    c.kind = InputChange::Kind::MouseMove;
    c.position = Vector3(30.0f + static_cast<float>(y % 200), 1080.0f - static_cast<float>(y), 0);
    sweep.push_back(c);
  }
  for (int warm = 0; warm < 3; ++warm) {
    page.panel.Update(sweep);
    page.panel.Repaint();
  }
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    page.panel.Update(sweep);
    // Read before the repaint, so the count covers the update alone, as the timing does.
    allocations += scope.Count();
    state.PauseTiming();
    // The repaint still has to run, untimed, so that each sweep starts from a painted panel rather
    // than one with repaints pending from the last.
    page.panel.Repaint();
    state.ResumeTiming();
  }
  state.counters["allocs/sweep"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["moves"] = static_cast<double>(sweep.size());
}
BENCHMARK(BM_PointerSweep)->Unit(benchmark::kMicrosecond);

void BM_Rasterise1080p(benchmark::State& state) {
  Page page;
  // The constructor has already painted the page, so only rasterising is timed.
  for (auto _ : state) benchmark::DoNotOptimize(UiRasterizer::RenderPanel(page.panel));
}
BENCHMARK(BM_Rasterise1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
