/*
 * Switches the application-wide overlay flag from a pair of buttons. A press just writes
 * AppState::OverlaysHidden; the watcher started in Bind sees the change and calls Apply, so a
 * press here and a change made elsewhere take the same path to the faces.
 */
#include "app/ui/framework/OverlaySwitch.h"

#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"

namespace appweave::ui {

std::shared_ptr<OverlaySwitch> OverlaySwitch::Bind(engine::VisualElement& element, engine::MonoBehaviour& hostPage) {
  auto control = std::make_shared<OverlaySwitch>();
  control->on_ = ElementQuery::RequireShared<engine::Button>(element, UiTexts::kOverlaysOnButton);
  control->off_ = ElementQuery::RequireShared<engine::Button>(element, UiTexts::kOverlaysOffButton);
  UiPanelBase::OnClick(*control->on_, [] { AppState::OverlaysHidden = true; });
  UiPanelBase::OnClick(*control->off_, [] { AppState::OverlaysHidden = false; });
  // The watcher holds the control weakly: the page that keeps it decides how long it lives.
  const std::weak_ptr<OverlaySwitch> weak = control;
  hostPage.StartCoroutine(ValueWatch::Observe([] { return AppState::OverlaysHidden; }, [weak](const bool& hidden) {
    if (const auto alive = weak.lock()) alive->Apply(hidden);
  }));
  return control;
}

void OverlaySwitch::HideOnOffButtons() {
  // Nothing sets these flags back. Apply is called directly because the overlay flag has not
  // changed, so the watcher has nothing to react to.
  onKeptHidden_ = offKeptHidden_ = true;
  Apply(AppState::OverlaysHidden);
}

void OverlaySwitch::HideOnButton() {
  onKeptHidden_ = true;
  Apply(AppState::OverlaysHidden);
}

// With the overlays hidden and the on face kept hidden, the off face shows; once they are shown
// again, neither face does.
void OverlaySwitch::Apply(bool hidden) {
  UiPanelBase::SetShown(!hidden && !onKeptHidden_, *on_);
  UiPanelBase::SetShown(hidden && !offKeptHidden_, *off_);
}

}  // namespace appweave::ui
