// One frame of the player in a window at 1920 x 1080, on a page of 500 elements (50 rows of a
// label, a button and seven boxes, styled by a sheet, over an opaque page) that shows a 960 x 540
// render texture as its live view: the events pumped, the player loop's frame, and the present
// (compose, then the hand-over to the display through SDL's renderer). Four kinds of frame:
//   Steady       nothing changed: the kept frame, nothing handed over (allocations counted)
//   ScreenDrawn  the framebuffer changed (a camera drew to the screen): composed and shown
//   LiveView     the render texture changed (a camera drew into it): the panel drawn again too
//   Hover        the pointer moved to another row: the panel drawn again (styles changed)
// and the headless frame of the same page as today's player runs it (no window). Each reports
// the median and 99th percentile of compose, present and the whole frame, in ms.
//
// The display: DISPLAY when set, else an Xvfb the bench starts on a free display number.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/Screen.h"
#include "platform/engine/display/DisplayWindow.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/player/XvfbDisplay.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr const char* kSheet =
    "* { font-size: 13px; }"
    ".page { position: absolute; left: 0; top: 0; right: 0; bottom: 0; background-color: #1e2126; }"
    ".row { flex-direction: row; height: 20px; margin: 1px; width: 800px; background-color: #202830; }"
    ".row:hover { background-color: #304050; }"
    ".cell { width: 40px; margin-left: 2px; border-width: 1px; border-color: #556677; border-radius: 3px; }"
    "Label { color: #e0e0e0; flex-grow: 1; }"
    "Button { width: 60px; background-color: #3366cc; }"
    ".view { position: absolute; left: 900px; top: 100px; width: 960px; height: 540px; }";

struct Page {
  Panel panel;
  Ref<RenderTexture> live = RenderTexture::Create(960, 540, 0);

  Page() {
    VisualElement& root = panel.visualTree();
    root.AddStyleSheet(StyleSheetParser::Parse(kSheet, "bench.sheet"));
    auto page = std::make_shared<VisualElement>();
    page->AddToClassList("page");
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
        row->Add(cell);
      }
      page->Add(row);
    }
    auto view = std::make_shared<VisualElement>();
    view->AddToClassList("view");
    view->style().SetBackgroundImage(live);
    page->Add(view);
    root.Add(page);
    Draw(live, 0);
  }

  // A camera's picture: a gradient that moves with the frame number.
  static void Draw(const Ref<RenderTexture>& texture, int frame) {
    Color32* pixels = texture->colorBuffer();
    for (int y = 0; y < texture->height(); ++y) {
      for (int x = 0; x < texture->width(); ++x) {
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(texture->width()) + static_cast<std::size_t>(x)] =
            Color32(static_cast<std::uint8_t>(x + frame), static_cast<std::uint8_t>(y), 90, 255);
      }
    }
  }
};

struct Display {
  appweave::test_support::XvfbDisplay xvfb;
  DisplayWindow window;
  std::string error;
  bool open = false;

  Display() {
    const char* given = std::getenv("DISPLAY");
    if (given == nullptr || *given == '\0') {
      if (!xvfb.Start(1920, 1080, error)) return;
      setenv("DISPLAY", xvfb.name().c_str(), 1);
    }
    Screen::SetResolution(1920, 1080);
    DisplayWindow::Options options;
    options.background = Color32(0x1E, 0x21, 0x26, 255);
    open = window.Open(options, error);
  }
};

Display& TheDisplay() {
  static Display display;
  return display;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

enum class Change { None, Screen, LiveView, Hover };

void WindowFrame(benchmark::State& state, Change change) {
  Display& display = TheDisplay();
  if (!display.open) {
    state.SkipWithError(("no window: " + display.error).c_str());
    return;
  }
  Page page;
  int frame = 0;
  const auto step = [&] {
    ++frame;
    switch (change) {
      case Change::None: break;
      case Change::Screen: {
        // A camera without target texture clears and draws the screen.
        const Ref<RenderTexture>& screen = ScreenFramebuffer::Get();
        std::fill_n(screen->colorBuffer(), 1920 * 1080, Color32(static_cast<std::uint8_t>(frame), 0, 0, 255));
        break;
      }
      case Change::LiveView: Page::Draw(page.live, frame); break;
      case Change::Hover:
        // Over the label of row (frame % 50): rows are 22 px apart from the top.
        Input::Source().SetMousePosition(Vector3(100.0f, 1080.0f - (11.0f + 22.0f * static_cast<float>(frame % 50)), 0));
        break;
    }
    display.window.PumpEvents();
    PlayerLoop::RunFrame(1.0 / 60.0);
    display.window.Present();
  };
  for (int warm = 0; warm < 5; ++warm) step();
  std::vector<double> compose, present, total;
  long long allocations = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const test_support::AllocationScope scope;
    step();
    allocations += scope.Count();
    total.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    compose.push_back(display.window.lastPresentTimes().composeMs);
    present.push_back(display.window.lastPresentTimes().presentMs);
  }
  state.counters["compose_med_ms"] = Percentile(compose, 0.5);
  state.counters["compose_p99_ms"] = Percentile(compose, 0.99);
  state.counters["present_med_ms"] = Percentile(present, 0.5);
  state.counters["present_p99_ms"] = Percentile(present, 0.99);
  state.counters["frame_med_ms"] = Percentile(total, 0.5);
  state.counters["frame_p99_ms"] = Percentile(total, 0.99);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetLabel(display.window.rendererName());
}

void BM_WindowFrameSteady(benchmark::State& state) { WindowFrame(state, Change::None); }
void BM_WindowFrameScreenDrawn(benchmark::State& state) { WindowFrame(state, Change::Screen); }
void BM_WindowFrameLiveView(benchmark::State& state) { WindowFrame(state, Change::LiveView); }
void BM_WindowFrameHover(benchmark::State& state) { WindowFrame(state, Change::Hover); }
BENCHMARK(BM_WindowFrameSteady)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_WindowFrameScreenDrawn)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WindowFrameLiveView)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_WindowFrameHover)->Unit(benchmark::kMillisecond)->Iterations(100);

// Today's headless player on the same page: the frame, nothing shown.
void BM_HeadlessFrame(benchmark::State& state) {
  Screen::SetResolution(1920, 1080);
  Page page;
  for (int warm = 0; warm < 5; ++warm) PlayerLoop::RunFrame(1.0 / 60.0);
  std::vector<double> total;
  long long allocations = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const test_support::AllocationScope scope;
    PlayerLoop::RunFrame(1.0 / 60.0);
    allocations += scope.Count();
    total.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["frame_med_ms"] = Percentile(total, 0.5);
  state.counters["frame_p99_ms"] = Percentile(total, 0.99);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
