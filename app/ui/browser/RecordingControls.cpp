// The recording section: the take name with its validation, record, stop and discard through the
// main controller's request flags, the count-down and the timer that mirror its mode, and the
// refusal while a chosen take plays back, which blinks the button that ends playback.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/StyleProperty.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"

namespace appweave::browser {

namespace {

using engine::VisualElement;

// Where the no-description popups open: beside the record button.
constexpr int kPopupKind = 10;

// Null entries are skipped and an empty list gives false.
bool AnySelected(const auto& list) {
  for (const auto& each : list) {
    if (each && each->Selected) return true;
  }
  return false;
}

bool AvatarSelected() { return AppState::CurrentWorkspace && AnySelected(AppState::CurrentWorkspace->Avatars); }

// The name without surrounding white space.
std::string Trimmed(const std::string& text) {
  // All of the text being white space must be caught here: substr with npos as its start would
  // throw. For "  a b " first is 2 and the last kept index is 4, so 3 characters are copied and
  // the inner space stays.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Splits the seconds into whole and fraction and cuts the fraction to hundredths instead of
// rounding it: 83.456 gives whole 83, so 1:23.45. Minutes are not wrapped into hours, so 3600
// seconds read 60:00.00.
std::string BrowserPages::FormatRecordingTime(double seconds) {
  // The negated test also turns NaN into zero, which a plain "less than zero" would let through to
  // the integer casts.
  if (!(seconds >= 0.0)) seconds = 0.0;
  const double whole = std::floor(seconds);
  const auto s = static_cast<long long>(whole);
  // The small addend makes up for binary fractions: 0.29 * 100 comes out just below 29 and would
  // be cut to 28. It can also lift a fraction just under one second to 100, which is why the
  // output below is capped at 99.
  const auto hundredths = static_cast<int>(std::floor((seconds - whole) * 100.0 + 1e-6));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02d", s / 60, s % 60, hundredths > 99 ? 99 : hundredths);
  return text;
}

// State and handlers of the section, shared by the click callbacks and the coroutines. The
// handlers only set request flags on the controller; what the section shows is read back from the
// controller's Mode.
struct BrowserPages::RecordingControls {
  BrowserPages* Owner = nullptr;
  // The running blink, or null when none runs.
  engine::ScheduledItem* BlinkItem = nullptr;
  VisualElement* ModeButton = nullptr;
  // True only while RecordStartRoutine runs; Refresh then treats the section as locked.
  bool Busy = false;
  engine::TextField* NameField = nullptr;
  engine::TextElement* NameErrorLabel = nullptr;
  VisualElement* RecordButton = nullptr;
  VisualElement* StopButton = nullptr;
  VisualElement* CountdownArea = nullptr;
  engine::TextElement* TimerLabel = nullptr;
  engine::TextElement* CountdownLabel = nullptr;
  VisualElement* Section = nullptr;
  // Ticks since the last refusal; Tick uses it both for the phase of the blink and to end it.
  int BlinkCount = 0;

  // For paths that cannot go on without a controller. StatusRoutine and the section's watch test
  // the pointer themselves and take a missing controller as mode 0.
  MainController& Controller() const {
    if (!Owner->Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
    return *Owner->Controller;
  }
  // Mode 3 is the count-down and mode 4 the recording, as StatusRoutine shows them.
  bool CountdownOrRecording() const { return Owner->Controller && (Owner->Controller->Mode == 3 || Owner->Controller->Mode == 4); }

  // Derives the error label, the field's classes and the record button from the current text and
  // state, so it can be called again at any time. It has to run after each change of Busy,
  // RequestRecord or Mode, or the lock shown goes stale.
  void Refresh() {
    const bool locked = Busy || Controller().RequestRecord || CountdownOrRecording();
    const std::string error = MainController::ValidateTakeName(NameField->value());
    NameErrorLabel->SetText(error);
    ui::UiPanelBase::SetShown(!error.empty(), *NameErrorLabel);
    NameField->EnableInClassList(std::string(BrowserTexts::kNameErrorClass), !error.empty());
    NameField->EnableInClassList(std::string(BrowserTexts::kNameLockedClass), locked);
    NameField->isReadOnly = locked;
    RecordButton->SetEnabled(!locked && error.empty());
  }

  // Playback is tested before the name, so a click during playback is reported with the playback
  // reason even when the name is invalid too.
  void OnRecordClicked() {
    const std::string name = Trimmed(NameField->value());
    if (AppState::Settings->PlaybackActive) {
      RefusePlaybackMode();
      return;
    }
    if (!MainController::ValidateTakeName(name).empty()) {
      Owner->ReportRecordAttempt(false, std::string(BrowserTexts::kReasonInvalidName));
      Refresh();
      NameField->Focus();
      return;
    }
    // Writes the trimmed name back without firing the change callback; the routine started next
    // refreshes the section itself.
    NameField->SetValueWithoutNotify(name);
    // The name goes in by value: the coroutine keeps its own copy, while a reference to this local
    // could dangle once the handler returns.
    Owner->StartCoroutine(RecordStartRoutine(this, name));
  }

  // Busy while the start runs; restored whatever happens, so a failed start never locks the
  // section.
  static engine::IEnumerator RecordStartRoutine(RecordingControls* self, std::string name) {
    // The destructor runs on a normal end and on an exception alike. Busy is cleared before
    // Refresh, which would otherwise lock the section again. Exceptions from Refresh are swallowed
    // because one leaving a destructor ends the program.
    struct BusyGuard {
      RecordingControls* Self;
      ~BusyGuard() {
        Self->Busy = false;
        try {
          Self->Refresh();
        } catch (...) {
        }
      }
    } guard{self};
    // Set only after the guard exists, so that a throw from the Refresh below still clears it.
    self->Busy = true;
    self->Refresh();
    self->StartRecording(name);
    co_return;
  }

  // Ends in one of three ways: refused for playback, requested with a selected description, or
  // reported as failed with a popup that depends on whether the workspace has descriptions.
  void StartRecording(const std::string& name) {
    if (AppState::Settings->PlaybackActive) {
      RefusePlaybackMode();
      return;
    }
    // The local shared pointer keeps this workspace alive for the whole call, even if the current
    // one is replaced meanwhile.
    const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
    if (ws && AnySelected(ws->TakeDetailsList)) {
      // The name is set before the flag, so whoever acts on RequestRecord finds the new name in
      // place.
      Controller().TakeName = name;
      Controller().RequestRecord = true;
      Owner->ReportRecordAttempt(true, std::nullopt);
      return;
    }
    Owner->ReportRecordAttempt(false, std::string(BrowserTexts::kReasonNoDescription));
    if (!Owner->Popups) return;
    // Descriptions exist but none is selected, so the user is told to select one. An empty list or
    // a missing workspace falls through to the capture popup.
    if (ws && !ws->TakeDetailsList.empty()) {
      Owner->Popups->ShowPopupDefault(*RecordButton, std::string(BrowserTexts::kSelectDescriptionTitle),
                                      std::string(BrowserTexts::kSelectDescriptionBody), kPopupKind);
      return;
    }
    // No description at all: the popup's button asks for the capture of one.
    BrowserPages* owner = Owner;
    // The button's handler runs after this call has returned, so it looks up the controller at the
    // click rather than keeping the one seen now.
    Owner->Popups->ShowPopupWithButton(
        *RecordButton, std::string(BrowserTexts::kNoDescriptionTitle), std::string(BrowserTexts::kNoDescriptionBody),
        kPopupKind, std::string(BrowserTexts::kCaptureDescriptionButton), [owner] {
          if (!owner->Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
          owner->Controller->RequestCalibration = true;
          Telemetry::Send(UsageEvents::kDescriptionCapture, UsageEvents::kCaptureRequested,
                          {{std::string(BrowserTexts::kKeyTrigger), std::string(BrowserTexts::kTriggerRecording)}});
        });
  }

  // StopBlink has to come before the low opacity is set, since it clears that property. It also
  // pauses a blink still running from an earlier refusal, so two never alternate on the same
  // button.
  void RefusePlaybackMode() {
    Owner->ReportRecordAttempt(false, std::string(BrowserTexts::kReasonPlayback));
    MessageQueue::Post(BrowserTexts::kPlaybackRefusal, MessageKind::Warning);
    StopBlink();
    ModeButton->style().SetNumber(engine::StyleProperty::Opacity, kBlinkLow);
    BlinkCount = 0;
    RecordingControls* self = this;
    BlinkItem = &ModeButton->Execute([self] { self->Tick(); }).Every(kBlinkMs).StartingIn(kBlinkMs);
  }

  // The button starts low; odd ticks show it in full and even ticks low. With 350 ms a step it is
  // full at ticks 1, 3 and 5, and tick 5, after 1750 ms, ends the blink.
  void Tick() {
    ++BlinkCount;
    ModeButton->style().SetNumber(engine::StyleProperty::Opacity, BlinkCount % 2 == 1 ? 1.0f : kBlinkLow);
    if (BlinkCount >= 5) StopBlink();
  }

  // Works with no blink running as well. Clearing the opacity, rather than setting it to 1, gives
  // the button back to its style sheet.
  void StopBlink() {
    if (BlinkItem != nullptr) BlinkItem->Pause();
    BlinkItem = nullptr;
    ModeButton->style().Clear(engine::StyleProperty::Opacity);
  }

  // A stop is taken only while none is pending and neither the recording routine nor the
  // capture set-up holds the take.
  static bool StopOffered(const MainController& c) {
    // Used by the click handler and, each frame of a recording, for the button's enabled state, so
    // both follow the same rule.
    return !c.RequestStopRecording && !c.StopLocked && !c.CaptureHold;
  }

  void OnStopClicked() {
    MainController& c = Controller();
    const float duration = c.GetRecordedSeconds();
    // A take of exactly 0.5 seconds or less cannot be stopped yet: the click is dropped without a
    // message or an event, though the button may look enabled.
    if (c.Mode != 4 || !StopOffered(c) || !(duration > 0.5f)) return;
    c.RequestStopRecording = true;
    // Takes effect at once; on later frames StatusRoutine keeps the button disabled because the
    // pending request makes StopOffered false.
    StopButton->SetEnabled(false);
    Telemetry::Send(UsageEvents::kRecording, UsageEvents::kRecordingEnded,
                    {{std::string(BrowserTexts::kKeyAvatar), AvatarSelected()},
                     {std::string(BrowserTexts::kKeyAction), std::string(BrowserTexts::kActionStop)},
                     {std::string(BrowserTexts::kKeyDuration), Telemetry::Round(duration, 1)}});
  }

  void OnDiscardClicked() {
    // During the count-down the take has not begun: the count-down ends. While recording, the
    // take ends and nothing of it is kept.
    MainController& c = Controller();
    // Every mode other than 4 takes the cancel branch, not just the count-down's mode 3.
    if (c.Mode == 4) {
      c.RequestDiscardRecording = true;
    } else {
      c.RequestCancelCountdown = true;
    }
    Telemetry::Send(UsageEvents::kRecording, UsageEvents::kRecordingEnded,
                    {{std::string(BrowserTexts::kKeyAvatar), AvatarSelected()},
                     {std::string(BrowserTexts::kKeyAction), std::string(BrowserTexts::kActionDiscard)},
                     {std::string(BrowserTexts::kKeyDuration), std::monostate{}}});
  }

  // One step a frame: the buttons, count-down and timer of the controller's mode.
  static engine::IEnumerator StatusRoutine(RecordingControls* self) {
    // Runs without an end of its own; each pass sets the full state for its mode, so it does not
    // depend on which mode came before.
    while (true) {
      const std::int32_t mode = self->Owner->Controller ? self->Owner->Controller->Mode : 0;
      if (mode == 3) {
        ui::UiPanelBase::Hide({self->RecordButton, self->StopButton});
        ui::UiPanelBase::Show(*self->CountdownArea);
        self->CountdownLabel->SetText(self->Owner->GetCountdownText());
      } else if (mode == 4) {
        ui::UiPanelBase::Hide({self->RecordButton, self->CountdownArea});
        ui::UiPanelBase::Show(*self->StopButton);
        // The controller needs no test here: without one the mode would be 0 and this branch not
        // reached.
        self->StopButton->SetEnabled(StopOffered(*self->Owner->Controller));
        self->TimerLabel->SetText(FormatRecordingTime(self->Owner->Controller->GetRecordedSeconds()));
      } else {
        // Idle, and also every mode without a branch above: only the record button shows and the
        // timer returns to zero.
        ui::UiPanelBase::Show(*self->RecordButton);
        ui::UiPanelBase::Hide({self->StopButton, self->CountdownArea});
        self->TimerLabel->SetText(std::string(BrowserTexts::kZeroTime));
      }
      co_yield nullptr;
    }
  }

  static constexpr float kBlinkLow = 0.25f;
  static constexpr std::int64_t kBlinkMs = 350;
};

// Sends one event per attempt. A missing reason, or pose mode being off, sends an empty value
// under its key, so the set of keys stays the same.
void BrowserPages::ReportRecordAttempt(bool ok, std::optional<std::string> reason) {
  const AppSettings& settings = *AppState::Settings;
  Telemetry::Send(UsageEvents::kRecording, UsageEvents::kRecordAttempt,
                  {{std::string(BrowserTexts::kKeyResult), ok},
                   {std::string(BrowserTexts::kKeyReason), reason ? TelemetryValue(*reason) : TelemetryValue()},
                   {std::string(BrowserTexts::kKeyAvatar), AvatarSelected()},
                   {std::string(BrowserTexts::kKeyOutput),
                    settings.PoseModeEnabled ? TelemetryValue(SettingsEnums::PoseModeName(settings.PoseMode)) : TelemetryValue()}});
}

void BrowserPages::BuildRecordingControls() {
  VisualElement& root = GetRootElement(*this);
  recording_ = std::make_shared<RecordingControls>();
  // The callbacks and coroutines below keep this raw pointer; recording_ owns the object and has
  // to outlive them.
  RecordingControls* self = recording_.get();
  self->Owner = this;
  self->Section = &ui::ElementQuery::Require(root, BrowserTexts::kRecordingSection);
  VisualElement& section = *self->Section;
  self->RecordButton = &ui::ElementQuery::Require(section, BrowserTexts::kRecordButton);
  self->StopButton = &ui::ElementQuery::Require(section, BrowserTexts::kStopButton);
  self->CountdownArea = &ui::ElementQuery::Require(section, BrowserTexts::kCountdownArea);
  self->CountdownLabel = &ui::ElementQuery::Require<engine::TextElement>(*self->CountdownArea, BrowserTexts::kCountdownLabel);
  VisualElement& discard = ui::ElementQuery::Require(section, BrowserTexts::kDiscardButton);
  self->TimerLabel = &ui::ElementQuery::Require<engine::TextElement>(section, BrowserTexts::kTimerLabel);
  self->NameField = &ui::ElementQuery::Require<engine::TextField>(section, BrowserTexts::kTakeNameField);
  self->NameErrorLabel = &ui::ElementQuery::Require<engine::TextElement>(section, BrowserTexts::kTakeNameError);
  self->ModeButton = &ui::ElementQuery::Require(root, BrowserTexts::kPlaybackOffButton);

  self->ModeButton->RegisterCallback<engine::PointerDownEvent>([self](engine::PointerDownEvent&) { self->StopBlink(); });
  // Ends the blink when playback stops by any route, not only by a press on the button.
  StartCoroutine(ValueWatch::Observe([] { return AppState::Settings->PlaybackActive; },
                                     [self](const bool& playing) {
                                       if (!playing) self->StopBlink();
                                     }));
  self->NameField->RegisterValueChangedCallback([self](engine::ChangeEvent<std::string>&) { self->Refresh(); });
  // The change callback fires only on edits, so the initial text needs this first check.
  self->Refresh();
  OnClick(*self->RecordButton, [self] { self->OnRecordClicked(); });
  OnClick(*self->StopButton, [self] { self->OnStopClicked(); });
  OnClick(discard, [self] { self->OnDiscardClicked(); });
  StartCoroutine(RecordingControls::StatusRoutine(self));
  StartCoroutine(ValueWatch::Observe(
      [self] {
        // RequestRecord is part of the watched value because the section has to lock as soon as a
        // start is requested, before the mode changes.
        const bool request = self->Owner->Controller && self->Owner->Controller->RequestRecord;
        const std::int32_t mode = self->Owner->Controller ? self->Owner->Controller->Mode : 0;
        return std::tuple<bool, std::int32_t, bool>(AppState::OverlaysHidden, mode, request);
      },
      [self](const std::tuple<bool, std::int32_t, bool>& value) {
        self->Refresh();
        const std::int32_t mode = std::get<1>(value);
        // Waiting for a description (mode 5) the section stays: its record button's popup tells
        // the user to select one, or to capture one when there is none.
        ui::UiPanelBase::SetShown(!std::get<0>(value) && (mode == 4 || mode == 3 || mode == 1 || mode == 5),
                                  *self->Section);
      }));
}

}  // namespace appweave::browser
