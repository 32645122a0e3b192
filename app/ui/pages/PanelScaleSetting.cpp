/*
 * Holds the scale the user chose, gives the panel settings a version of it reduced to fit the
 * screen, and turns runs of changes into telemetry events. Setters write only the chosen value and
 * its source; they send nothing themselves. A coroutine compares Get() with the last reported
 * value frame by frame and decides when a change is finished. Its state lives in a shared
 * Reporter, so that the page-change and quit callbacks can finish a pending report early.
 */
#include "app/ui/pages/PanelScaleSetting.h"

#include <algorithm>
#include <cmath>

#include "app/core/PageTracker.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave::ui {

namespace {
constexpr std::int32_t kCategoryScale = 2;
constexpr std::int32_t kKindScale = 1;
constexpr float kStep = 0.1f;

// The pointer is borrowed from the document's panel settings. It is null without a UIDocument or
// without settings, so callers test it first.
engine::PanelSettings* SettingsOf(const engine::Component& component) {
  const engine::Ref<engine::UIDocument> document = component.GetComponent<engine::UIDocument>();
  return document && document->panelSettings ? document->panelSettings.get() : nullptr;
}
}  // namespace

// One reporter's state: its pending change, the last reported scale and whether it is closed.
struct PanelScaleSetting::Reporter {
  struct Change {
    std::string Source;
    float Value = 0.0f;
  };
  std::optional<Change> pending;
  float lastReported = 0.0f;
  bool closed = false;
  float changeTime = 0.0f;
  int pageHandler = 0;
  int quitHandler = 0;

  // A run that ends where it began sends nothing: 1.0 to 1.1 and back to 1.0 within the quiet time
  // leaves a pending value equal to lastReported.
  void Flush() {
    if (!pending) return;
    if (pending->Value != lastReported) {
      Telemetry::Send(kCategoryScale, kKindScale,
                      {{std::string(PageTexts::kEventKeyAction), std::string(PageTexts::kActionScaleChange)},
                       {std::string(PageTexts::kEventKeySource), pending->Source},
                       {std::string(PageTexts::kEventKeyFrom), lastReported},
                       {std::string(PageTexts::kEventKeyTo), pending->Value}});
    }
    lastReported = pending->Value;
    pending.reset();
  }
  // The page-change and quit callbacks and the end of the coroutine can all arrive here; the
  // closed flag makes later calls do nothing.
  void Close() {
    if (closed) return;
    PageTracker::RemovePageChanged(pageHandler);
    engine::Application::RemoveQuittingCallback(quitHandler);
    Flush();
    closed = true;
  }
};

PanelScaleSetting::PanelScaleSetting() : scalePreference(std::string(PageTexts::kUiScaleKey), 1.0f) {}

// For example 1.26 becomes 12.6, then 13, then 1.3, while 2.3 is clamped to 2.0. Rounding at each
// step stops repeated additions of 0.1f from drifting, and lets the reporter compare scales with
// plain equality.
float PanelScaleSetting::Quantize(float value) {
  return std::clamp(std::nearbyint(value * 10.0f) / 10.0f, kMinScale, kMaxScale);
}

float PanelScaleSetting::Fitted(float chosen, int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return chosen;
  const float fits = std::min(static_cast<float>(screenWidth) / kMinPageWidth, static_cast<float>(screenHeight) / kMinPageHeight);
  // Down to the tenth below; the small allowance keeps an exact fit (1920 / 960) from rounding away.
  const float largest = std::floor(fits * 10.0f + 1e-3f) / 10.0f;
  return std::max(kMinScale, std::min(chosen, largest));
}

float PanelScaleSetting::Get() const { return chosen_; }

float PanelScaleSetting::Applied() const {
  const engine::PanelSettings* settings = SettingsOf(*this);
  return settings != nullptr ? settings->scale() : 1.0f;
}

void PanelScaleSetting::Apply() {
  // The size is recorded even when there are no panel settings, so Update does not call this again
  // until the size changes.
  appliedWidth_ = engine::Screen::width();
  appliedHeight_ = engine::Screen::height();
  if (engine::PanelSettings* settings = SettingsOf(*this)) settings->SetScale(Fitted(chosen_, appliedWidth_, appliedHeight_));
}

void PanelScaleSetting::Set(float value) {
  chosen_ = Quantize(value);
  Apply();
  // The chosen value is stored, not the fitted one, so a small screen does not lower the
  // preference for a larger one.
  scalePreference.Set(chosen_);
}

void PanelScaleSetting::SetAndKeep(std::string_view source, float factor) {
  Set(factor);
  changeSource = std::string(source);
}

void PanelScaleSetting::Start() {
  // The restored value must be in place before the coroutine starts, because that value becomes
  // the reporter's baseline; otherwise restoring it would count as a change.
  Set(scalePreference.Get());
  StartCoroutine(ReportChangesRoutine());
}

void PanelScaleSetting::Update() {
  using engine::Input;
  using engine::KeyCode;
  // A resized window may hold more (or less) of the chosen scale.
  if (engine::Screen::width() != appliedWidth_ || engine::Screen::height() != appliedHeight_) Apply();
  const bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
  if (!ctrl) return;
  if (Input::GetKeyDown(KeyCode::Equals) || Input::GetKeyDown(KeyCode::KeypadPlus)) {
    changeSource = std::string(PageTexts::kScaleSourceKeyboard);
    // Steps start from the chosen scale, so where the screen limits the applied scale a step may
    // change nothing visible.
    Set(Get() + kStep);
  } else if (Input::GetKeyDown(KeyCode::Minus) || Input::GetKeyDown(KeyCode::KeypadMinus)) {
    changeSource = std::string(PageTexts::kScaleSourceKeyboard);
    Set(Get() - kStep);
  }
}

engine::IEnumerator PanelScaleSetting::ReportChangesRoutine() {
  auto reporter = std::make_shared<Reporter>();
  reporter->lastReported = Get();
  // The callbacks hold weak references; the coroutine's parameter is the owner, so the
  // registrations do not keep the reporter alive.
  std::weak_ptr<Reporter> weak = reporter;
  reporter->pageHandler = PageTracker::AddPageChanged([weak](const std::string&) {
    if (const auto r = weak.lock()) r->Close();
  });
  reporter->quitHandler = engine::Application::AddQuittingCallback([weak] {
    if (const auto r = weak.lock()) r->Close();
  });
  return Report(this, std::move(reporter));
}

engine::IEnumerator PanelScaleSetting::Report(PanelScaleSetting* setting, std::shared_ptr<Reporter> reporter) {
  Reporter& r = *reporter;
  while (!r.closed) {
    while (!r.closed && setting->Get() == r.lastReported) co_yield nullptr;
    if (r.closed) break;
    r.pending = Reporter::Change{setting->changeSource, setting->Get()};
    r.changeTime = engine::Time::time();
    for (;;) {
      // The wait ends on closing, on a new value, or once more than kQuietSeconds have passed
      // since the last change.
      while (!r.closed && setting->Get() == r.pending->Value && engine::Time::time() - r.changeTime <= kQuietSeconds) {
        co_yield nullptr;
      }
      if (r.closed || setting->Get() == r.pending->Value) {
        r.Flush();
        break;
      }
      // Another change from the same source joins the pending one and restarts the quiet time.
      if (setting->changeSource == r.pending->Source) {
        r.pending->Value = setting->Get();
        r.changeTime = engine::Time::time();
        continue;
      }
      // A new source ends the run. The outer loop then starts the next one at once: a keyboard
      // change from 1.0 to 1.2, then another control's to 1.5, gives two events, 1.0 to 1.2 and
      // 1.2 to 1.5.
      r.Flush();
      break;
    }
  }
  r.Close();
}

}  // namespace appweave::ui
