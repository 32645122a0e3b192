// The raise, lower and two tilt buttons: while one is held, every 0.1 s tick moves the
// controller's adjusted object along its local up axis or tilts it about the current floor
// view's axis, the step growing from its minimum to its maximum over the first ten ticks. When
// the buttons are let go, a changed height or tilt is reported once.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/AppState.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupEvents.h"
#include "app/ui/browser/SetupTexts.h"
#include "platform/engine/base/WaitForSeconds.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

constexpr float kTickSeconds = 0.1f;
constexpr std::int32_t kHeightDecimals = 3;
constexpr std::int32_t kTiltDecimals = 2;

bool ViewIs(std::size_t index) { return AppState::NavigationState.Text == T::kViewNames[index]; }

// The tilt of one tick: about x in the side view, about z in the front view, none otherwise.
engine::Vector3 TiltAngles(float degrees) {
  if (ViewIs(1)) return engine::Vector3(degrees, 0.0f, 0.0f);
  if (ViewIs(0)) return engine::Vector3(0.0f, 0.0f, degrees);
  return engine::Vector3(0.0f, 0.0f, 0.0f);
}

void ReportRelease(CaptureAreaPanel& panel, float startHeight, float startTilt, float height) {
  if (panel.RaiseTicks > 0 || panel.LowerTicks > 0) {
    const float before = Telemetry::Round(startHeight, kHeightDecimals);
    const float after = Telemetry::Round(height, kHeightDecimals);
    if (before != after) SendSetupChange(T::kCategoryCaptureArea, T::kItemHeight, before, after);
  }
  if (panel.TiltNegativeTicks > 0 || panel.TiltPositiveTicks > 0) {
    const float before = Telemetry::Round(startTilt, kTiltDecimals);
    const float after = Telemetry::Round(panel.CurrentTilt(), kTiltDecimals);
    if (before != after) {
      Telemetry::Send(T::kCategoryCaptureArea, T::kKindChanged,
                      {{std::string(T::kKeySetting), std::string(T::kItemTilt)},
                       {std::string(T::kKeyView), AppState::NavigationState.Text},
                       {std::string(T::kKeyPrevious), before},
                       {std::string(T::kKeyValue), after}});
    }
  }
  panel.RaiseTicks = panel.LowerTicks = panel.TiltNegativeTicks = panel.TiltPositiveTicks = 0;
}

// One tick of held buttons; false when none is held.
bool MoveHeld(CaptureAreaPanel& panel, engine::Transform& target, engine::Vector3 p) {
  const ui::PointerPressQuery& pointer = *panel.Pointer;
  if (pointer.IsPressedOver(panel.RaiseButton())) {
    target.SetLocalPosition(p + engine::Vector3(0.0f, 1.0f, 0.0f) * CaptureAreaPanel::Ramp(panel.RaiseTicks++, panel.LiftStepMin, panel.LiftStepMax));
  } else if (pointer.IsPressedOver(panel.LowerButton())) {
    target.SetLocalPosition(p + engine::Vector3(0.0f, -1.0f, 0.0f) * CaptureAreaPanel::Ramp(panel.LowerTicks++, panel.LiftStepMin, panel.LiftStepMax));
  } else if (pointer.IsPressedOver(panel.TiltNegativeButton())) {
    const float s = CaptureAreaPanel::Ramp(panel.TiltNegativeTicks++, panel.TiltStepMin, panel.TiltStepMax);
    target.SetLocalRotation(target.localRotation() * engine::Quaternion::Euler(TiltAngles(-s)));
  } else if (pointer.IsPressedOver(panel.TiltPositiveButton())) {
    const float s = CaptureAreaPanel::Ramp(panel.TiltPositiveTicks++, panel.TiltStepMin, panel.TiltStepMax);
    target.SetLocalRotation(target.localRotation() * engine::Quaternion::Euler(TiltAngles(s)));
  } else {
    return false;
  }
  return true;
}

engine::IEnumerator HoldButtonRoutine(engine::Ref<CaptureAreaPanel> panel) {
  float startHeight = 0.0f;
  float startTilt = 0.0f;
  for (;;) {
    const engine::WaitUntil pageShown{[panel] {
      return panel && CaptureAreaPanel::IsShown(panel->Body()) && !CaptureAreaPanel::IsShown(panel->IntroPanel());
    }};
    co_yield pageShown;
    engine::Transform& target = *panel->Controller->AdjustTarget;
    const engine::Vector3 p = target.localPosition();
    if (panel->RaiseTicks == 0 && panel->LowerTicks == 0 && panel->TiltNegativeTicks == 0 && panel->TiltPositiveTicks == 0) {
      startHeight = p.y;
      startTilt = panel->CurrentTilt();
    }
    if (!MoveHeld(*panel, target, p)) ReportRelease(*panel, startHeight, startTilt, p.y);
    const engine::WaitForSeconds tick{kTickSeconds};
    co_yield tick;
  }
}

}  // namespace

float CaptureAreaPanel::Ramp(std::int32_t ticks, float min, float max) {
  return min + (max - min) * std::clamp(static_cast<float>(ticks) / static_cast<float>(kRampTicks), 0.0f, 1.0f);
}

float CaptureAreaPanel::CurrentTilt() const {
  const engine::Vector3 e = Controller->AdjustTarget->localEulerAngles();
  float a = ViewIs(1) ? e.x : e.z;
  a = std::clamp(a - std::floor(a / 360.0f) * 360.0f, 0.0f, 360.0f);
  return a > 180.0f ? a - 360.0f : a;
}

engine::IEnumerator CaptureAreaPanel::CreateHoldButtonRoutine() { return HoldButtonRoutine(SelfAs<CaptureAreaPanel>()); }

}  // namespace appweave::browser
