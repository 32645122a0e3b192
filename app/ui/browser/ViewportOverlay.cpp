// The overlay over the page's 3D view: state classes that follow the controller's mode and the
// running activity, the orientation gizmo's host, the mode-5 indicator, the character's name
// label, and a control group that follows the scene's overlay anchor while recording can be
// stopped, with a floating panel of two on/off switches kept inside its parent.
#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

// Used twice, and both uses must agree: the panel is translated left by this much, and its left
// edge is limited to a range moved right by the same amount, so the drawn panel can still touch
// both sides of its parent.
constexpr float kPanelMargin = 10.0f;

// Writes the setting through a member pointer and reports the change. It touches no element: the
// buttons swap because the watchers in BuildViewportOverlay read the same settings.
void SetSwitch(bool AppSettings::*setting, std::string_view name, bool value) {
  (*AppState::Settings).*setting = value;
  // The old value is the constant opposite: a button only shows while its switch is the other way.
  Telemetry::Send(UsageEvents::kOverlay, UsageEvents::kChanged,
                  {{std::string(BrowserTexts::kKeySetting), std::string(name)},
                   {std::string(BrowserTexts::kKeyPrevious), !value},
                   {std::string(BrowserTexts::kKeyValue), value}});
}

}  // namespace

// Limits value to low..high. An upper limit below low is raised to low, so a panel larger than its
// parent rests at the low edge: value 50 with low 10 and high -20 gives 10.
float BrowserPages::LimitPanelEdge(float value, float low, float high) {
  const float top = std::max(low, high);
  if (value < low) return low;
  if (value > top) return top;
  return value;
}

// Looks the elements up once, starts the watchers on this page, and returns the coroutine that
// places the floating panel; without running that coroutine the panel is never positioned. The
// watchers keep plain pointers to the elements and the page, so both must stay alive while they
// run.
engine::Coroutine BrowserPages::BuildViewportOverlay() {
  VisualElement& root = GetRootElement(*this);
  VisualElement& page = ui::ElementQuery::Require(root, BrowserTexts::kOverlayPage);
  VisualElement* overlayRoot = &ui::ElementQuery::Require(page, BrowserTexts::kOverlayRoot);
  BrowserPages* self = this;
  // Without a controller the mode reads as 0, which matches none of the modes tested below, so
  // everything that depends on a mode is off.
  const auto mode = [self] { return self->Controller ? self->Controller->Mode : 0; };
  StartCoroutine(ValueWatch::Observe([mode] { return std::tuple<std::int32_t, bool>(mode(), AppState::ActivityRunning); },
                                     [overlayRoot](const std::tuple<std::int32_t, bool>& value) {
                                       overlayRoot->EnableInClassList(std::string(BrowserTexts::kOverlayRecordingClass),
                                                                      std::get<0>(value) == 4);
                                       overlayRoot->EnableInClassList(std::string(BrowserTexts::kOverlayActivityClass),
                                                                      std::get<1>(value));
                                     }));
  VisualElement* gizmoHost = &ui::ElementQuery::Require(root, BrowserTexts::kGizmoHost);
  Gizmo = ui::UiPagePanel::SetupOrientationGizmo(GizmoSource, *gizmoHost, OrbitCamera, *this);
  VisualElement* modeFive = &ui::ElementQuery::Require(root, BrowserTexts::kModeFiveIndicator);
  StartCoroutine(ValueWatch::Observe(mode, [modeFive](const std::int32_t& m) { SetShown(m == 5, *modeFive); }));
  StartCoroutine(NameLabelRoutine(ui::ElementQuery::Require(root, BrowserTexts::kNameLabel)));
  // The gizmo's host shows in modes 1 and 4 only, and the overlays-hidden flag overrides both.
  StartCoroutine(ValueWatch::Observe([mode] { return std::tuple<bool, std::int32_t>(AppState::OverlaysHidden, mode()); },
                                     [gizmoHost](const std::tuple<bool, std::int32_t>& value) {
                                       const auto& [hidden, m] = value;
                                       SetShown(!hidden && (m == 1 || m == 4), *gizmoHost);
                                     }));
  Hide(ui::ElementQuery::Require(root, BrowserTexts::kOverlayRetiredElement));

  VisualElement* panel = &ui::ElementQuery::Require(root, BrowserTexts::kFloatingPanel);
  VisualElement* firstOff = &ui::ElementQuery::Require(*panel, BrowserTexts::kFirstOffButton);
  VisualElement* firstOn = &ui::ElementQuery::Require(*panel, BrowserTexts::kFirstOnButton);
  VisualElement* secondOff = &ui::ElementQuery::Require(*panel, BrowserTexts::kSecondOffButton);
  VisualElement* secondOn = &ui::ElementQuery::Require(*panel, BrowserTexts::kSecondOnButton);
  VisualElement* group = &ui::ElementQuery::Require(root, BrowserTexts::kControlGroup);
  VisualElement* anchor = &ui::ElementQuery::Require(*group, BrowserTexts::kPanelAnchor);
  StartCoroutine(ValueWatch::Observe(
      [self] {
        // CanStopRecording turns false as soon as a stop is requested, so the group and the panel
        // can go before the mode itself changes.
        return std::tuple<bool, bool, bool>(self->CanStopRecording(), AppState::OverlaysHidden,
                                            AppState::Settings->ShowTrackingHint);
      },
      [group, panel, firstOff, firstOn](const std::tuple<bool, bool, bool>& value) {
        const auto& [canStop, hidden, switchA] = value;
        // The panel is looked up from the root and not from the group, so it is switched along
        // with it explicitly.
        SetShown(canStop && !hidden, {group, panel});
        // Each button shows while its press would change something: the off button while the
        // switch is on, the on button while it is off. SetSwitch relies on this when it reports
        // the previous value.
        SetShown(switchA, *firstOff);
        SetShown(!switchA, *firstOn);
      }));
  OnClick(*firstOff, [] { SetSwitch(&AppSettings::ShowTrackingHint, BrowserTexts::kSettingSwitchA, false); });
  OnClick(*firstOn, [] { SetSwitch(&AppSettings::ShowTrackingHint, BrowserTexts::kSettingSwitchA, true); });
  OnClick(*secondOff, [] { SetSwitch(&AppSettings::ShowFrameLines, BrowserTexts::kSettingSwitchB, false); });
  OnClick(*secondOn, [] { SetSwitch(&AppSettings::ShowFrameLines, BrowserTexts::kSettingSwitchB, true); });
  StartCoroutine(ValueWatch::Observe(
      [] { return std::tuple<bool, bool>(AppState::Settings->ShowTrackingHint, AppState::Settings->ShowFrameLines); },
      [secondOff, secondOn](const std::tuple<bool, bool>& value) {
        // The second pair also depends on the first switch. With a on, neither button shows,
        // though b keeps its value; with a off, b on shows the off button and b off shows the on
        // button.
        const auto& [a, b] = value;
        SetShown(!a && b, *secondOff);
        SetShown(!a && !b, *secondOn);
      }));
  // The vertical shift is half the panel's own height, so the Top set each frame is the panel's
  // centre line and not its upper edge.
  panel->style().SetTranslate(engine::Length::Pixels(-kPanelMargin), engine::Length::Percent(-50.0f));

  return CoroutineUtil::RunEveryFrame(SelfAs<BrowserPages>(), [self, group, anchor, panel] {
    // While any of these is missing the frame is skipped and the panel keeps its last place.
    if (!self->Controller || !self->Controller->OverlayRoot || !self->OrbitCamera) return;
    float s = 1.0f;
    const engine::Vector2 p = self->PlaceAtWorldPoint(*group, *self->Controller->OverlayRoot->transform(),
                                                      engine::Vector3(0, 0, 0), s);
    // The anchor's own origin expressed in the group's unscaled coordinates.
    const engine::Rect origin = anchor->ChangeCoordinatesTo(*group, engine::Rect(0, 0, 0, 0));
    const engine::Vector2 q(origin.x, origin.y);
    // The group is drawn scaled, so the anchor's offset must shrink with it before the group's
    // position is added. This fits a group that scales about its top-left corner: q.x 40, s 0.5
    // and p.x 300 give 320.
    const float x = q.x * s + p.x;
    const float y = q.y * s + p.y;
    const float w = panel->layout().width;
    const float h = panel->layout().height;
    VisualElement* parent = panel->parent();
    // Without a parent the sizes are 0, both upper limits fall to the lower ones, and the panel
    // rests at its low edges.
    const float parentW = parent != nullptr ? parent->layout().width : 0.0f;
    const float parentH = parent != nullptr ? parent->layout().height : 0.0f;
    engine::InlineStyle& style = panel->style();
    // With a parent 800 wide and a panel 200 wide, Left stays within 10..610, which the translate
    // turns into a drawn 0..600.
    style.SetLength(engine::StyleProperty::Left,
                    engine::Length::Pixels(LimitPanelEdge(x, kPanelMargin, parentW - w + kPanelMargin)));
    // Top is the centre line, so half the height is kept free at either end: a parent 600 high and
    // a panel 100 high allow 50..550.
    style.SetLength(engine::StyleProperty::Top, engine::Length::Pixels(LimitPanelEdge(y, h / 2, parentH - h / 2)));
    // Right and bottom are released so that a style sheet's values for them cannot stretch the
    // panel against the left and top set here.
    style.SetKeyword(engine::StyleProperty::Right, engine::StyleKeyword::Auto);
    style.SetKeyword(engine::StyleProperty::Bottom, engine::StyleKeyword::Auto);
  });
}

}  // namespace appweave::browser
