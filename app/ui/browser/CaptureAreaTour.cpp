// The capture area page's guided tour: it hides most controls, then shows one hint at a time
// beside the control it explains and moves on only once that control has been used enough
// (each counter reset just before its hint, so only use after the hint counts). Nothing starts
// the tour by itself; a caller offers it (for example on a first visit).
#include <cstdint>
#include <functional>
#include <string>

#include "app/core/AppState.h"
#include "app/foundation/TransformUtil.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

void Hint(CaptureAreaPanel& panel, engine::VisualElement& anchor, int step) {
  if (panel.Popups) panel.Popups->ShowPopupDefault(anchor, "", std::string(T::kTourHints[step]), T::kTourPopupKind);
}

void SetOverviewActive(CaptureAreaPanel& panel, bool active) {
  if (panel.Controller->OverviewCamera) panel.Controller->OverviewCamera->gameObject()->SetActive(active);
}

// A step that waits for enough use of one control: its counter (reset before the hint), the
// control its hint points at, and how much use is enough.
struct CounterStep {
  int hint;
  std::int32_t CaptureAreaPanel::*counter;
  engine::VisualElement& (CaptureAreaPanel::*anchor)();
  bool (CaptureAreaPanel::*done)() const;
};

constexpr CounterStep kHoldSteps[] = {
    {2, &CaptureAreaPanel::RaiseTicks, &CaptureAreaPanel::RaiseButton, &CaptureAreaPanel::RaiseDone},
    {3, &CaptureAreaPanel::LowerTicks, &CaptureAreaPanel::LowerButton, &CaptureAreaPanel::LowerDone},
    {4, &CaptureAreaPanel::TiltNegativeTicks, &CaptureAreaPanel::TiltNegativeButton, &CaptureAreaPanel::TiltNegativeDone},
    {5, &CaptureAreaPanel::TiltPositiveTicks, &CaptureAreaPanel::TiltPositiveButton, &CaptureAreaPanel::TiltPositiveDone},
};
constexpr CounterStep kMapSteps[] = {
    {6, &CaptureAreaPanel::HeightChanges, &CaptureAreaPanel::HeightSlider, &CaptureAreaPanel::HeightDone},
    {7, &CaptureAreaPanel::EdgeDragTicks, &CaptureAreaPanel::MapHint, &CaptureAreaPanel::EdgeDragDone},
    {8, &CaptureAreaPanel::OriginDragTicks, &CaptureAreaPanel::MapHint, &CaptureAreaPanel::OriginDragDone},
};

// Resets the step's counter, shows its hint and returns the wait for enough use.
engine::WaitUntil StartCounterStep(const engine::Ref<CaptureAreaPanel>& panel, const CounterStep& step) {
  CaptureAreaPanel& p = *panel;
  p.*step.counter = 0;
  Hint(p, (p.*step.anchor)(), step.hint);
  return engine::WaitUntil{[panel, done = step.done] { return panel && ((*panel).*done)(); }};
}

engine::IEnumerator TourRoutine(engine::Ref<CaptureAreaPanel> panel) {
  // Each step: the hint at its anchor, then a wait for the step's condition.
  const auto waitFor = [panel](std::function<bool(CaptureAreaPanel&)> done) {
    return engine::WaitUntil{[panel, done] { return panel && done(*panel); }};
  };
  const auto viewIs = [](int index) {
    return [index](CaptureAreaPanel&) { return AppState::NavigationState.Text == T::kViewNames[index]; };
  };

  SetOverviewActive(*panel, false);
  CaptureAreaPanel::Hide({&panel->MapFrame(), &panel->ApplyButton(), &panel->RaiseButton(), &panel->LowerButton(),
                          &panel->TiltNegativeButton(), &panel->TiltPositiveButton()});
  AppState::NavigationState.Text = std::string(T::kViewNames[0]);
  Hint(*panel, panel->ViewSwitchSecond(), 0);
  const engine::WaitUntil second = waitFor(viewIs(1));
  co_yield second;
  Hint(*panel, panel->ViewSwitchFirst(), 1);
  const engine::WaitUntil first = waitFor(viewIs(0));
  co_yield first;

  CaptureAreaPanel::Show({&panel->RaiseButton(), &panel->LowerButton(), &panel->TiltNegativeButton(),
                          &panel->TiltPositiveButton()});
  for (const CounterStep& step : kHoldSteps) {
    const engine::WaitUntil used = StartCounterStep(panel, step);
    co_yield used;
  }
  SetOverviewActive(*panel, true);
  CaptureAreaPanel::Show(panel->MapFrame());
  for (const CounterStep& step : kMapSteps) {
    const engine::WaitUntil used = StartCounterStep(panel, step);
    co_yield used;
  }

  CaptureAreaPanel::Show(panel->ApplyButton());
  if (panel->Popups) panel->Popups->ShowPopupDefault(panel->ApplyButton(), "", std::string(T::kTourClosing), T::kTourPopupKind);
}

}  // namespace

engine::IEnumerator CaptureAreaPanel::CreateTourRoutine() { return TourRoutine(SelfAs<CaptureAreaPanel>()); }

}  // namespace appweave::browser
