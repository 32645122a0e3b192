/*
 * Connects a block of streaming controls to shared application state and runs a timed check of the
 * receiver. Build looks up the elements, registers the click handlers and starts watchers on the
 * host; a click begins or ends the activity, and the watchers carry the resulting state back to
 * the button, label and report. A check is one coroutine: StartCheck launches it,
 * TimedCheckRoutine writes progress and result, and a watcher on those values calls
 * ApplyCheckAreaRule to redraw. CancelCheck breaks a check off and clears what it left. The click
 * handlers that need the section hold it weakly, while one routine on the host keeps it alive.
 */
#include "app/ui/pages/StreamControlSection.h"

#include <exception>
#include <span>
#include <tuple>
#include <utility>

#include "app/bridges/OscStreamer.h"
#include "app/core/ActivityTimer.h"
#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/CompanionLauncher.h"
#include "app/core/OutputFormat.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/ToneClip.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::ui {

namespace {

namespace texts = PageTexts;
using engine::VisualElement;

// Category and kind numbers for Telemetry::Send. StreamOutputSection sends its change events under
// category 20 as well, with kind 1, so a new kind here must not reuse that number.
constexpr std::int32_t kCategoryStream = 20;
constexpr std::int32_t kKindCheckPressed = 0;
constexpr std::int32_t kKindInfo = 2;
constexpr std::int32_t kKindCheckEnded = 7;
constexpr std::int32_t kCategoryLink = 3;
constexpr std::int32_t kKindLink = 2;
// Compared with RemoteControlState::StateCode when the check label is chosen.
constexpr std::int32_t kStatusReady = 3;

// Dereferences without a test, so AppState::Settings must be set before the section is built or
// any watcher runs.
AppSettings& Settings() { return *AppState::Settings; }


TelemetryProperties Item(std::string_view name) { return {{std::string(texts::kEventKeyItem), std::string(name)}}; }

// The help page of a format, for the formats that have one.
std::optional<std::string_view> HelpPage(std::int32_t format) {
  switch (format) {
    case 0: return "bone-poses";
    case 1: return "skeleton";
    case 2: return "layout";
    case 4: return "bone-channels";
    case 10: return "solved-bones";
    default: return std::nullopt;
  }
}

const std::array<ToneSpec, 1> kTickTones{{{880.0f, 0.08f}}};
const std::array<ToneSpec, 2> kSuccessTones{{{660.0f, 0.12f}, {990.0f, 0.25f}}};
const std::array<ToneSpec, 2> kFailureTones{{{330.0f, 0.15f}, {220.0f, 0.35f}}};

}  // namespace

// The elements found by Build, held through a shared pointer so that watchers which only touch
// elements can capture this struct and need not lock the section.
struct StreamControlSection::Elements {
  std::shared_ptr<VisualElement> root;
  std::shared_ptr<engine::Button> mainButton;
  std::shared_ptr<VisualElement> mainInner;
  std::shared_ptr<engine::TextElement> stateLabel;
  std::shared_ptr<VisualElement> checkArea;
  std::shared_ptr<engine::Button> checkButton;
  std::shared_ptr<engine::TextElement> checkLabel;
  std::shared_ptr<VisualElement> reportMark;
  std::shared_ptr<engine::Foldout> noticeFoldout;
};

// Missing function arguments get defaults first, because the watchers and StartStop call them
// without testing for an empty std::function, which would throw. The host has no such default and
// is used at once, so it must be valid here.
std::shared_ptr<StreamControlSection> StreamControlSection::Build(VisualElement& root, Arguments arguments) {
  if (!arguments.remoteState) arguments.remoteState = [] { return OscStreamer::GetRemoteState(); };
  if (!arguments.blockCondition) arguments.blockCondition = [] { return false; };
  if (!arguments.activityName) arguments.activityName = [] { return std::optional<std::string>(); };
  std::shared_ptr<StreamControlSection> section(new StreamControlSection(std::move(arguments)));
  StreamControlSection& s = *section;
  const std::weak_ptr<StreamControlSection> weak = section;
  const engine::Ref<engine::MonoBehaviour>& host = s.args_.host;
  auto elements = std::make_shared<Elements>();
  s.elements_ = elements;
  elements->root = root.shared_from_this();

  auto& help = ElementQuery::Require(root, texts::kStreamHelpButton);
  UiPanelBase::OnClick(help, [] {
    // The format is read at the click, so the link follows the current setting and not the one in
    // force when the section was built.
    const std::int32_t format = Settings().OscOutputFormat;
    std::string url(texts::kStreamHelpBase);
    // A format without a page, such as 3 or 11, opens the bare base address; the separator is
    // added only together with a page name.
    if (const auto page = HelpPage(format)) url.append(texts::kStreamHelpSeparator).append(*page);
    engine::Application::OpenURL(url);
    Telemetry::Send(kCategoryLink, kKindLink,
                    {{std::string(texts::kEventKeyPage), std::string(texts::kStreamLinkName)},
                     {std::string(texts::kEventKeyItem), OutputFormats::EnumName(format)},
                     {std::string(texts::kEventKeyDetail), std::monostate{}}});
  });

  elements->mainButton = ElementQuery::RequireShared<engine::Button>(root, texts::kStreamMainButton);
  elements->mainInner = ElementQuery::RequireShared(*elements->mainButton, texts::kStreamMainInner);
  elements->stateLabel = ElementQuery::RequireShared<engine::TextElement>(*elements->mainButton, texts::kStreamStateLabel);
  s.report_ = std::make_shared<StreamReportView>(root);
  elements->reportMark = ElementQuery::RequireShared(root, texts::kReportRunningMark);
  elements->noticeFoldout = ElementQuery::RequireShared<engine::Foldout>(root, texts::kReportNoticeFoldout);
  // The main button stops or starts; a check cannot outlive the stream it checks.
  UiPanelBase::OnClick(*elements->mainButton, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    self->StartStop();
    if (!AppState::ActivityRunning) self->CancelCheck();
  });

  // Ends a stream that becomes blocked while it runs. The condition is asked only during a run; a
  // blocked start is turned away by StartStop instead. The activity is ended before the popup is
  // shown.
  host->StartCoroutine(ValueWatch::Observe(
      [weak] {
        const auto self = weak.lock();
        return AppState::ActivityRunning && self && self->args_.blockCondition();
      },
      [weak](const bool& blocked) {
        const auto self = weak.lock();
        if (!blocked || !self) return;
        ActivityTimer::End(texts::kStreamBlockedItem);
        self->ShowBlockedPopup({std::string(texts::kStreamBlockedItem)});
      }));

  if (s.args_.infoPopup) UiPanelBase::Hide(*s.args_.infoPopup);
  UiPanelBase::OnClick(ElementQuery::Require(root, texts::kStreamInfoButton), [weak] {
    const auto self = weak.lock();
    if (!self) return;
    Telemetry::Send(kCategoryStream, kKindInfo, Item(texts::kStreamInfoButton));
    if (self->args_.infoPopup && self->args_.host) UiPanelBase::PlacePopupAtMouse(*self->args_.host, *self->args_.infoPopup);
  });

  // Both flags are watched as one pair, so a change of either resets the error count. That gives
  // each run a fresh count for the error limit watched further down. The button can be pressed
  // only while StreamActive is set, whether or not an activity is running.
  host->StartCoroutine(ValueWatch::Observe([] { return std::pair(AppState::ActivityRunning, AppState::StreamActive); },
                                           [elements](const std::pair<bool, bool>& state) {
                                             elements->mainButton->EnableInClassList(texts::kStreamIdleClass, !state.first);
                                             elements->mainInner->EnableInClassList(texts::kStreamIdleInnerClass,
                                                                                    !state.first);
                                             elements->mainButton->SetEnabled(state.second);
                                             AppState::StreamErrorCount = 0;
                                           }));
  host->StartCoroutine(ValueWatch::Observe([] { return AppState::ActivityRunning; },
                                           [elements](const bool& running) {
                                             elements->stateLabel->SetText(std::string(
                                                 running ? texts::kStreamStateRunning : texts::kStreamStateStopped));
                                             elements->reportMark->EnableInClassList(texts::kReportRunningClass, running);
                                           }));
  host->StartCoroutine(ValueWatch::Observe([] { return Settings().OscOutputFormat; },
                                           [elements](const std::int32_t&) {
                                             elements->noticeFoldout->SetValue(false);
                                           }));
  // Keeps the running activity's first value in step with the name. It is the same value StartStop
  // passes first to ActivityTimer::Begin, so a name that changes during a run replaces the one
  // given at the start.
  host->StartCoroutine(ValueWatch::Observe(
      [weak]() -> std::optional<std::string> {
        const auto self = weak.lock();
        return self ? self->args_.activityName() : std::nullopt;
      },
      [](const std::optional<std::string>& name) {
        ActivityTimer::ReplaceFirstValue(name ? TelemetryValue(*name) : TelemetryValue());
      }));
  // The refresh captures the report view itself, so it needs no lock on the section.
  RunRefresh(host, [report = s.report_] { report->Refresh(); }, kRefreshSeconds);

  // The check elements, the audio source and the clips must be in place before the check watcher
  // below starts. StartCoroutine runs a routine's first step at once, and ApplyCheckAreaRule uses
  // these elements without a null test.
  elements->checkArea = ElementQuery::RequireShared(root, texts::kStreamCheckArea);
  elements->checkButton = ElementQuery::RequireShared<engine::Button>(*elements->checkArea, texts::kStreamCheckButton);
  elements->checkLabel = ElementQuery::RequireShared<engine::TextElement>(*elements->checkArea, texts::kStreamCheckLabel);

  s.audio_ = host->gameObject()->AddComponent<engine::AudioSource>();
  // The order is fixed: TimedCheckRoutine plays index 0 for each countdown step, and FinishCheck
  // plays index 1 for success and 2 for failure.
  s.clips_ = {MakeToneClip(std::string(texts::kClipTick), kTickTones),
              MakeToneClip(std::string(texts::kClipSuccess), kSuccessTones),
              MakeToneClip(std::string(texts::kClipFailure), kFailureTones)};

  // Leaving the panel ends a running check, which would otherwise go on ticking on the host with
  // nothing on view.
  root.RegisterCallback<engine::DetachFromPanelEvent>([weak](engine::DetachFromPanelEvent&) {
    if (const auto self = weak.lock()) self->CancelCheck();
  });
  UiPanelBase::OnClick(*elements->checkButton, [weak] {
    if (const auto self = weak.lock()) self->StartCheck();
  });

  // Every input of ApplyCheckAreaRule that can change is in this tuple, the section's own progress
  // and result included. The check routine therefore only assigns those two fields and never
  // touches the label. A new input to the rule has to be added here, or the area will not follow
  // it.
  host->StartCoroutine(ValueWatch::Observe(
      [weak] {
        const auto self = weak.lock();
        const RemoteControlState remote = self ? self->args_.remoteState() : RemoteControlState{};
        return std::tuple(Settings().OscOutputFormat, AppState::StreamActive, AppState::ActivityRunning,
                          remote.IsConnected(), remote.StateCode, self ? self->checkProgress_ : std::nullopt,
                          self ? self->checkResult_ : std::nullopt);
      },
      [weak](const auto&) {
        if (const auto self = weak.lock()) self->ApplyCheckAreaRule();
      }));

  // The returned numbers are the only means of removing these callbacks, so they are kept for
  // Unsubscribe. A page change drops both, after which quitting no longer ends the activity
  // through this section.
  s.quitHandler_ = engine::Application::AddQuittingCallback([weak] {
    if (const auto self = weak.lock()) self->OnQuit();
  });
  s.pageHandler_ = PageTracker::AddPageChanged([weak](const std::string&) {
    if (const auto self = weak.lock()) self->Unsubscribe();
  });
  s.subscribed_ = true;

  // Stops a run at the eleventh error: a count of 10 passes, 11 posts the message and ends the
  // activity. The running flag is part of the test, so a count left over after the end does
  // nothing.
  host->StartCoroutine(ValueWatch::Observe([] { return std::pair(AppState::ActivityRunning, AppState::StreamErrorCount); },
                                           [](const std::pair<bool, std::int32_t>& state) {
                                             if (!state.first || state.second < kMaxStreamErrors) return;
                                             MessageQueue::Post(texts::kStreamTooManyErrors, MessageKind::Error);
                                             ActivityTimer::End(texts::kStreamErrorReason);
                                           }));
  // The section lives as long as its routines on the host.
  host->StartCoroutine(ValueWatch::Observe([section] { return true; }, [](const bool&) {}));
  return section;
}

// Stopping is tested first, so a running stream can be stopped even while the block condition
// holds. Only a start is refused with the popup.
void StreamControlSection::StartStop() {
  if (AppState::ActivityRunning) {
    ActivityTimer::End(texts::kStreamStopReason);
    return;
  }
  if (args_.blockCondition()) {
    ShowBlockedPopup({std::string(texts::kStreamBlockedItem)});
    return;
  }
  // Cleared only once the start is certain; a blocked attempt leaves the last error readable.
  AppState::LastStreamError = nullptr;
  std::vector<std::string> features{std::string(texts::kStreamBaseFeature)};
  // The second port never counts for the remote format, even if its setting is still on. With
  // format 0 and both options on and allowed, the list has three entries; with format 11 it has
  // the base entry and at most option B.
  if (Settings().OscOutputFormat != kRemoteFormat && Settings().SecondPortEnabled) {
    features.emplace_back(texts::kStreamOptionA);
  }
  if (args_.allowOptionB && Settings().StreamFingers) features.emplace_back(texts::kStreamOptionB);
  const std::optional<std::string> name = args_.activityName();
  ActivityTimer::Begin(name ? TelemetryValue(*name) : TelemetryValue(), TelemetryValue(std::move(features)));
}

// Turns names into label and value rows for the popup. The known blocked item gets its own texts,
// any other name is shown as it is with an empty value, and the usage event carries the names
// unchanged. Without a popup service nothing is shown or sent.
void StreamControlSection::ShowBlockedPopup(const std::vector<std::string>& names) {
  if (!args_.popupService) return;
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& name : names) {
    if (name == texts::kStreamBlockedItem) {
      items.emplace_back(texts::kStreamBlockedLabel, texts::kStreamBlockedValue);
    } else {
      items.emplace_back(name, std::string());
    }
  }
  args_.popupService->ShowMessage(*elements_->mainButton, items,
                                  std::string(texts::kStreamBlockedTitle).append(texts::kStreamBlockedSuffix),
                                  PopupPlacement::AboveCenter, nullptr,
                                  {{std::string(texts::kEventKeyItem), std::string(texts::kStreamBlockedPopup)},
                                   {std::string(texts::kEventKeyNames), names}});
}

// The full condition for a check, asked at each countdown step and once more before the probe. It
// is stricter than the rule that enables the button, which does not ask LastRunClean, so a press
// can still end at the first step as unavailable.
bool StreamControlSection::IsCheckAvailable() const {
  return AppState::ActivityRunning && AppState::StreamActive && Settings().OscOutputFormat == kRemoteFormat &&
         args_.remoteState().IsConnected() && CompanionLauncher::LastRunClean();
}

// Starts a check afresh. A check still running is cancelled and reported as ended first, so two
// routines never write the same progress and result.
void StreamControlSection::StartCheck() {
  Telemetry::Send(kCategoryStream, kKindCheckPressed, Item(texts::kCheckName));
  if (!args_.host) return;
  CancelCheck();
  // The routine's first step runs inside StartCoroutine and may already end it.
  checkHandle_.reset();
  const engine::Coroutine handle = args_.host->StartCoroutine(TimedCheckRoutine(shared_from_this()));
  // Progress is still empty if the routine finished within its first step. Keeping the handle then
  // would make CheckRunning true for a finished routine, and the next cancel would report it a
  // second time.
  if (checkProgress_) checkHandle_ = handle;
}

// Can be called at any time and repeatedly: the routine is stopped and an end event sent only if a
// handle is held, while the request flag, sound, result and progress are cleared in every case.
// ApplyCheckAreaRule relies on this and calls it whenever the stream or connection is absent.
void StreamControlSection::CancelCheck() {
  if (checkHandle_) {
    const engine::Coroutine handle = *checkHandle_;
    checkHandle_.reset();
    if (args_.host) args_.host->StopCoroutine(handle);
    ReportCheckUnavailable();
  }
  // Withdraws a probe request that has not been taken up yet; the stopped routine can no longer do
  // it.
  OscStreamer::CompanionCheckRequested = false;
  if (audio_) audio_->Stop();
  checkResult_.reset();
  checkProgress_.reset();
}

// Sends the end event for a check that reached no verdict. Unlike FinishCheck it plays no sound
// and leaves no result text. The reason depends on the state at this moment: no answer while the
// stream is still up, not running otherwise.
void StreamControlSection::ReportCheckUnavailable() {
  const bool streaming = AppState::ActivityRunning && AppState::StreamActive;
  Telemetry::Send(kCategoryStream, kKindCheckEnded,
                  {{std::string(texts::kEventKeyItem), std::string(texts::kCheckName)},
                   {std::string(texts::kEventKeySuccess), false},
                   {std::string(texts::kEventKeyReason),
                    std::string(streaming ? texts::kCheckNoAnswer.Reason : texts::kCheckNotRunning.Reason)}});
}

void StreamControlSection::OnQuit() { ActivityTimer::End(texts::kStreamQuitReason); }

// The flag makes a second call harmless, so the stored numbers are never removed twice.
void StreamControlSection::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  engine::Application::RemoveQuittingCallback(quitHandler_);
  PageTracker::RemovePageChanged(pageHandler_);
}

void StreamControlSection::RefreshStatusReport() { report_->Refresh(); }

engine::Coroutine StreamControlSection::RunRefresh(const engine::Ref<engine::MonoBehaviour>& host,
                                                   std::function<void()> refresh, float seconds) {
  return CoroutineUtil::RunRepeating(
      host,
      [refresh = std::move(refresh)] {
        // One bad report must not end the refreshes of every later one.
        try {
          refresh();
        } catch (...) {
          engine::Debug::LogError(texts::kReportRefreshFailed);
          engine::Debug::LogException(std::current_exception());
        }
      },
      seconds);
}

// Closes a check that reached a verdict with event, sound and text. Success passes no reason and
// no text, so the event carries an empty reason and the label falls back to the receiver's status
// or the idle text.
void StreamControlSection::FinishCheck(bool success, std::optional<std::string_view> reason,
                                       std::optional<std::string_view> text) {
  TelemetryValue reasonValue;
  if (reason) reasonValue = std::string(*reason);
  Telemetry::Send(kCategoryStream, kKindCheckEnded,
                  {{std::string(texts::kEventKeyItem), std::string(texts::kCheckName)},
                   {std::string(texts::kEventKeySuccess), success},
                   {std::string(texts::kEventKeyReason), std::move(reasonValue)}});
  if (audio_) audio_->PlayOneShot(clips_[success ? 1 : 2]);
  checkResult_ = text ? std::optional<std::string>(*text) : std::nullopt;
}

// The check in three phases: a countdown, a wait for the probe to go out and a wait for the reply.
// The shared pointer is taken by value because it then lives in the coroutine's frame and keeps
// the section valid across every suspension.
engine::IEnumerator StreamControlSection::TimedCheckRoutine(std::shared_ptr<StreamControlSection> section) {
  StreamControlSection& s = *section;
  s.checkResult_.reset();
  bool available = true;
  // Counts 10 down to 1, one real second apart, so the engine's time scale has no effect.
  // Availability is tested before each tick: if the link drops while 4 is shown, the loop leaves
  // at the next step and 3 is neither shown nor sounded.
  for (std::int32_t n = kCountdown; n > 0; --n) {
    if (!s.IsCheckAvailable()) {
      available = false;
      break;
    }
    s.checkProgress_ = std::string(texts::kCheckCountdownPrefix) + std::to_string(n);
    if (s.audio_) s.audio_->PlayOneShot(s.clips_[0]);
    co_yield engine::WaitForSecondsRealtime{1.0f};
  }
  // Asked again because the last second of the countdown passes after the loop's final test.
  if (available && s.IsCheckAvailable()) {
    // Taken before the request is raised. A reply is recognised only by a sequence number that
    // differs from this snapshot, so a later snapshot could swallow a quick answer.
    const RemoteControlState snapshot = s.args_.remoteState();
    OscStreamer::CompanionCheckRequested = true;
    s.checkProgress_ = std::string(texts::kCheckWaiting);
    // Both waits are measured from this one moment. If the probe goes out after 0.4 seconds, about
    // 9.6 of the 10 seconds remain for the reply.
    const float start = engine::Time::realtimeSinceStartup();
    while (OscStreamer::CompanionCheckRequested && engine::Time::realtimeSinceStartup() - start < kProbeWaitSeconds) {
      co_yield nullptr;
    }
    // The flag is lowered elsewhere once the request is taken up, so a lowered flag means sent. It
    // has to be read before the next line clears it, which also withdraws a request that timed
    // out.
    const bool probeSent = !OscStreamer::CompanionCheckRequested;
    OscStreamer::CompanionCheckRequested = false;
    if (probeSent) {
      for (;;) {
        const RemoteControlState now = s.args_.remoteState();
        if (now.SequenceA != snapshot.SequenceA || now.SequenceB != snapshot.SequenceB) break;
        if (engine::Time::realtimeSinceStartup() - start >= kReplyWaitSeconds) break;
        co_yield nullptr;
      }
    }
    // The order of the tests decides the verdict. A changed SequenceA is success whatever else
    // happened; next comes a probe that was never sent, then silence, and only a changed SequenceB
    // makes ResultCode count. With A 5 and B 7 in the snapshot, A 5, B 8 and code 2 give
    // kCheckCode2.
    const RemoteControlState state = s.args_.remoteState();
    const auto fail = [&s](const texts::CheckOutcomeText& outcome) { s.FinishCheck(false, outcome.Reason, outcome.Text); };
    if (state.SequenceA != snapshot.SequenceA) {
      s.FinishCheck(true, std::nullopt, std::nullopt);
    } else if (!probeSent) {
      fail(AppState::ActivityRunning ? texts::kCheckNotSent : texts::kCheckNotRunning);
    } else if (state.SequenceB == snapshot.SequenceB) {
      fail(texts::kCheckNoAnswer);
    } else if (state.ResultCode == 1) {
      fail(texts::kCheckCode1);
    } else if (state.ResultCode == 2) {
      fail(texts::kCheckCode2);
    } else if (state.ResultCode == 4) {
      fail(texts::kCheckCode4);
    } else {
      fail(texts::kCheckOtherCode);
    }
  } else {
    s.ReportCheckUnavailable();
  }
  // Progress and handle are cleared on every path to the end. An empty progress lets the button be
  // enabled again, and an empty handle keeps a later CancelCheck from reporting this check once
  // more.
  s.checkProgress_.reset();
  s.checkHandle_.reset();
}

// Derives the whole check area from the current state, so it can run at any time and in any order
// with other changes.
void StreamControlSection::ApplyCheckAreaRule() {
  const RemoteControlState remote = args_.remoteState();
  const std::int32_t format = Settings().OscOutputFormat;
  const bool streaming = format == kRemoteFormat && AppState::StreamActive && AppState::ActivityRunning;
  const bool connected = remote.IsConnected();
  // Comes before anything is read from progress or result, because cancelling clears both and the
  // lines below must show the cleared state.
  if (!(streaming && connected)) CancelCheck();
  Elements& e = *elements_;
  // The area needs only a running stream in the remote format; the button also needs a connected
  // receiver and no check in progress.
  UiPanelBase::SetShown(streaming, *e.checkArea);
  const bool enabled = streaming && connected && !checkProgress_;
  e.checkButton->SetEnabled(enabled);
  std::string text;
  // Progress wins over everything. Without it, text appears only while the button is enabled:
  // first the last result, with a suffix at status 3, then the status text, then the idle text.
  // With status 0 and no result the idle text is shown; with no connection the text stays empty
  // and the label is hidden.
  if (checkProgress_) {
    text = *checkProgress_;
  } else if (enabled) {
    if (checkResult_) {
      text = *checkResult_;
      if (remote.StateCode == kStatusReady) text += texts::kCheckStatus3Suffix;
    } else if (remote.StateCode == kStatusReady) {
      text = texts::kCheckStatus3;
    } else if (remote.StateCode != 0) {
      text = texts::kCheckStatusOther;
    }
    if (text.empty()) text = texts::kCheckIdle;
  }
  if (e.checkLabel->text() != text) e.checkLabel->SetText(text);
  UiPanelBase::SetShown(!text.empty(), *e.checkLabel);
}

}  // namespace appweave::ui
