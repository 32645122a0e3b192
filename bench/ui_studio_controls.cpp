// The range graph of the studio's configuration editor during a drag: per frame the drag step
// (the level line follows the pointer, the profile is written, labels and drag classes follow)
// and the repaint of both views (outline of 121 points, cap, level lines, dots and 15 handles
// each). Counted with the replaced operator new of tests/support/AllocationCounter: once the
// scratch lists have grown, a frame must allocate nothing.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/solver_gen1/StageKinematics.h"
#include "app/ui/framework/RangeGraphControl.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

class PresetLengths final : public IChainPassData {
 public:
  engine::Vector2 Pair() const override { return IStageKinematics::kPresetPair; }
};

constexpr const char* kHosts = R"(<Document>
  <VisualElement name="front" style="position: absolute; left: 0px; top: 0px; width: 320px; height: 360px"/>
  <VisualElement name="side" style="position: absolute; left: 330px; top: 0px; width: 320px; height: 360px"/>
</Document>)";

void BM_RangeGraphDragFrame(benchmark::State& state) {
  engine::PlayerLoop::Reset();
  engine::Panel panel;
  panel.SetScreenSize(1280, 800);
  engine::VisualTreeAsset::Parse(kHosts, "bench.xml")->CloneTree(panel.visualTree());
  panel.UpdateStylesAndLayout();
  ui::RangeGraphControl graph(*panel.visualTree().Q("front"), *panel.visualTree().Q("side"));
  for (engine::VisualElement* canvas : {graph.Area(ui::RangeGraphView::Front).canvas.get(),
                                        graph.Area(ui::RangeGraphView::Side).canvas.get()}) {
    for (auto p : {engine::StyleProperty::Left, engine::StyleProperty::Top, engine::StyleProperty::Right,
                   engine::StyleProperty::Bottom}) {
      canvas->style().SetLength(p, engine::Length::Pixels(0));
    }
    canvas->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  }
  panel.UpdateStylesAndLayout();
  ScaledValueRef profile;
  profile.shape = std::make_shared<PresetLengths>();
  graph.SetSource(&profile);

  // Press on Level2's line in the front view and drag it up and down.
  const ui::RangeGraphArea& front = graph.Area(ui::RangeGraphView::Front);
  const float y = graph.ToPixel(front, {0.0f, graph.WarpHeight(profile.curves.Row2.Key)}).y;
  const float x = front.origin.x;
  if (!graph.PointerDown(ui::RangeGraphView::Front, {x, y}, 0, 1)) {
    state.SkipWithError("no handle under the press");
    return;
  }
  int step = 0;
  const auto frame = [&] {
    graph.DragStep({x, y - 10.0f + static_cast<float>(step++ % 20)});
    engine::MeshGenerationContext::Regenerate(*graph.Area(ui::RangeGraphView::Front).canvas);
    engine::MeshGenerationContext::Regenerate(*graph.Area(ui::RangeGraphView::Side).canvas);
  };
  for (int i = 0; i < 10; ++i) frame();
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    frame();
    allocations += scope.Count();
  }
  graph.EndDrag(1);
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.counters["allocs"] = static_cast<double>(allocations);
}
BENCHMARK(BM_RangeGraphDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
