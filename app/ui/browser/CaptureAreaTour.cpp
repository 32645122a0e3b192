// The capture area page's guided tour: it hides most controls, then shows one hint at a time
// beside the control it explains and moves on only once that control has been used enough
// (each counter reset just before its hint, so only use after the hint counts). Nothing starts
// the tour by itself; a caller offers it (for example on a first visit).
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
  panel->RaiseTicks = 0;
  Hint(*panel, panel->RaiseButton(), 2);
  const engine::WaitUntil raised = waitFor([](CaptureAreaPanel& p) { return p.RaiseDone(); });
  co_yield raised;
  panel->LowerTicks = 0;
  Hint(*panel, panel->LowerButton(), 3);
  const engine::WaitUntil lowered = waitFor([](CaptureAreaPanel& p) { return p.LowerDone(); });
  co_yield lowered;
  panel->TiltNegativeTicks = 0;
  Hint(*panel, panel->TiltNegativeButton(), 4);
  const engine::WaitUntil tiltedDown = waitFor([](CaptureAreaPanel& p) { return p.TiltNegativeDone(); });
  co_yield tiltedDown;
  panel->TiltPositiveTicks = 0;
  Hint(*panel, panel->TiltPositiveButton(), 5);
  const engine::WaitUntil tiltedUp = waitFor([](CaptureAreaPanel& p) { return p.TiltPositiveDone(); });
  co_yield tiltedUp;

  SetOverviewActive(*panel, true);
  CaptureAreaPanel::Show(panel->MapFrame());
  panel->HeightChanges = 0;
  Hint(*panel, panel->HeightSlider(), 6);
  const engine::WaitUntil heightSet = waitFor([](CaptureAreaPanel& p) { return p.HeightDone(); });
  co_yield heightSet;
  panel->EdgeDragTicks = 0;
  Hint(*panel, panel->MapHint(), 7);
  const engine::WaitUntil edgesDragged = waitFor([](CaptureAreaPanel& p) { return p.EdgeDragDone(); });
  co_yield edgesDragged;
  panel->OriginDragTicks = 0;
  Hint(*panel, panel->MapHint(), 8);
  const engine::WaitUntil originDragged = waitFor([](CaptureAreaPanel& p) { return p.OriginDragDone(); });
  co_yield originDragged;

  CaptureAreaPanel::Show(panel->ApplyButton());
  if (panel->Popups) panel->Popups->ShowPopupDefault(panel->ApplyButton(), "", std::string(T::kTourClosing), T::kTourPopupKind);
}

}  // namespace

engine::IEnumerator CaptureAreaPanel::CreateTourRoutine() { return TourRoutine(SelfAs<CaptureAreaPanel>()); }

}  // namespace appweave::browser
