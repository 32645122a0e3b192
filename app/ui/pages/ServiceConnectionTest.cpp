// ServiceSetupState::TryConnect and ApplyService: one end-to-end test of a candidate service and
// the switch of the application to it.
#include <filesystem>
#include <functional>
#include <memory>

#include <zmq.hpp>

#include "app/core/AppStartup.h"
#include "app/core/AppState.h"
#include "app/core/AppVersion.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/tracking/AuxStreamSubscriber.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/ui/pages/GuidedFlowPanel.h"
#include "app/ui/pages/GuidedFlowTexts.h"
#include "app/ui/pages/ServiceHostText.h"
#include "app/ui/pages/ServiceSetupState.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/RichText.h"

namespace appweave::ui {

namespace T = GuidedFlowTexts;

namespace {

bool IsBlank(const std::string& text) {
  // An empty text has no such character either, so it counts as blank.
  return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

// The three temporary subscribers of one stream test and their context. Whoever drops it (end of
// the test, the attempt stopped or disposed, an exception) stops all three and joins their
// threads before the context goes.
class StreamTest {
 public:
  StreamTest(ServiceSetupState& state, const std::string& host) : state_(state) {
    const SubscriberWorkerOptions options{context_, std::filesystem::temp_directory_path(), {}};
    aux_ = std::make_unique<AuxStreamSubscriber>(options, host);
    frames_ = std::make_unique<ObjsFrameSubscriber>(options, host);
    images_ = std::make_unique<CameraImageSubscriber>(options, host);
    ++state_.LiveStreamTests;
    aux_->Start();
    frames_->Start();
    images_->Start();
  }
  ~StreamTest() {
    // All three are told to stop before the first is destroyed, so none keeps receiving while
    // another is being torn down.
    aux_->Stop();
    frames_->Stop();
    images_->Stop();
    aux_.reset();
    frames_.reset();
    images_.reset();
    --state_.LiveStreamTests;
  }
  StreamTest(const StreamTest&) = delete;
  StreamTest& operator=(const StreamTest&) = delete;

  // Takes every queued message of each subscriber, counting them.
  void Drain(std::array<std::int32_t, 3>& counts) {
    // Each item is a scratch object reused for every message; the test needs the counts alone, so
    // the contents are dropped.
    PointCloudFrame cloud;
    while (aux_->TryDequeue(cloud)) ++counts[0];
    ObjsFrame frame;
    while (frames_->TryDequeue(frame)) ++counts[1];
    CameraImageItem image;
    while (images_->TryDequeue(image)) ++counts[2];
  }

 private:
  ServiceSetupState& state_;
  // Declared before the subscribers: members are destroyed in reverse order, so this reference to
  // the context outlasts them.
  std::shared_ptr<zmq::context_t> context_ = std::make_shared<zmq::context_t>();
  std::unique_ptr<AuxStreamSubscriber> aux_;
  std::unique_ptr<ObjsFrameSubscriber> frames_;
  std::unique_ptr<CameraImageSubscriber> images_;
};

// Step 11 of an attempt, run however it ends: the spinner stops, the confirm buttons are disabled
// and the keep button comes back.
class AttemptExit {
 public:
  // state_ is declared first because the other members are initialised through it, after the
  // parameter has been moved from. The elements are held weakly, since the attempt may end after
  // the page has lost them; the destructor checks each one before use.
  explicit AttemptExit(std::shared_ptr<ServiceSetupState> state)
      : state_(std::move(state)), panel_(state_->Panel->Self()), spinner_(state_->Spinner),
        accept_(state_->AcceptButton), decline_(state_->DeclineButton), keep_(state_->KeepButton) {}
  ~AttemptExit() {
    ServiceSetupState& s = *state_;
    // There is no routine to stop when the attempt ends before SetSpinner was called.
    if (spinnerRoutine_ && panel_) panel_->StopCoroutine(*spinnerRoutine_);
    s.Busy = false;
    if (auto* spinner = spinner_.Get()) UiPanelBase::Hide(*spinner);
    if (auto* accept = accept_.Get()) accept->SetEnabled(false);
    if (auto* decline = decline_.Get()) decline->SetEnabled(false);
    if (auto* keep = keep_.Get()) {
      keep->SetEnabled(true);
      // Keeping the old service is offered only if there was one and the attempt neither succeeded
      // nor was cancelled. After a declined result, for example, the button is back.
      UiPanelBase::SetShown(s.WasConfigured && !s.Cancelled && !s.Done, *keep);
    }
  }
  AttemptExit(const AttemptExit&) = delete;
  AttemptExit& operator=(const AttemptExit&) = delete;
  void SetSpinner(engine::Coroutine spinner) { spinnerRoutine_ = std::move(spinner); }

 private:
  std::shared_ptr<ServiceSetupState> state_;
  engine::Ref<engine::MonoBehaviour> panel_;
  std::optional<engine::Coroutine> spinnerRoutine_;
  WeakElement<> spinner_;
  WeakElement<engine::Button> accept_;
  WeakElement<engine::Button> decline_;
  WeakElement<engine::Button> keep_;
};

void LogFailure(const std::string& name, const std::string& host, const std::string& message) {
  engine::Debug::LogError(std::string(T::kConnectionFailedLog) + name + " at " + host + ": " + message);
}

// The code names the stage that failed; a success passes an empty value instead.
TelemetryProperties OutcomeEvent(bool success, const std::string& name, TelemetryValue code) {
  return {{std::string(T::kKeyElement), std::string(T::kTestEventName)},
          {std::string(T::kKeySuccess), success},
          {std::string(T::kKeyName), name},
          {std::string(T::kKeyCode), std::move(code)}};
}

// Runs one attempt in stages: identity and version, the needed setting, live streams, the user's
// confirmation, then a final check. A failed stage leaves its message and code behind and falls
// through to the common end, which shows and reports them. The state is taken by value so that the
// coroutine keeps it alive across its yields.
engine::IEnumerator TryConnectRoutine(std::shared_ptr<ServiceSetupState> state, std::int32_t index) {
  ServiceSetupState& s = *state;
  GuidedFlowPanel& panel = *s.Panel;
  // Copied, so the attempt doesn't depend on the list staying unchanged while it waits. An index
  // outside the list, negative ones included, makes at() throw.
  const ServiceCandidate candidate = s.Candidates.at(static_cast<std::size_t>(index));
  const std::string host = candidate.Host;
  const std::string name = candidate.Name.value_or(std::string());
  // Choosing the service already in use at the same host needs no test. This returns before
  // AttemptExit exists, so the page's controls are left as they are and nothing is sent.
  if (s.WasConfigured && name == s.ConfiguredName && host == s.StoredHost) {
    s.Done = true;
    co_return;
  }

  // Created before the page is changed, so its destructor restores the controls on every later way
  // out, including the destruction of a suspended coroutine.
  AttemptExit exit(state);
  s.Busy = true;
  s.Link = std::string(T::kDefaultLink);
  s.ActionButton->SetText(std::string(T::kRetryText));
  s.LastHost = host;
  // The label reads rich text, so the name is escaped to keep any markup in it from taking effect.
  s.StatusLabel->SetText(std::string(T::kTestPrefix) + engine::RichText::Escape(name) + std::string(T::kTestSuffix));
  GuidedFlowPanel::MarkActiveElement(panel.StepMarkers, 0);
  UiPanelBase::Show({s.Spinner, s.StatusLabel});
  UiPanelBase::Hide({s.ListHeader, s.ServiceList, s.ErrorExtraA, s.ErrorExtraB, s.ListExtra, s.KeepButton});
  s.KeepButton->SetEnabled(false);
  // The per-frame routine holds its own reference to the state and has no end of its own here;
  // AttemptExit stops it.
  exit.SetSpinner(CoroutineUtil::RunEveryFrame(panel.Self(), [state] { state->SpinPrimary(); }));
  // These two describe the stage under way. Later stages overwrite them, so the end of the routine
  // reports the last stage reached.
  std::string message(T::kMessageIdentity);
  std::string code(T::kCodeIdentity);
  bool ok = false;
  bool reported = false;  // the outcome went out with the mismatch page

  // Identity and version.
  PrimaryServiceEndpoint first;
  ServiceRequestOutcome firstOutcome;
  // A refused host gets no request: ok stays false and the attempt ends with the identity message.
  const bool hostAccepted = ServiceHostText::CheckOrLog(host, "Connection test");
  if (hostAccepted) {
    // The reply and its outcome are locals of the coroutine, so they stay valid while the request
    // runs across frames.
    co_yield s.RunStep(LocalServiceEndpoint::SendGetTo(&first, host, firstOutcome));
    // An answer alone is not enough: the name must equal the candidate's, so a different service
    // now answering at that host is refused. Name and calibration must also hold more than white
    // space.
    ok = !s.Cancelled && !s.Failed && firstOutcome.IsSuccess() && first.AddressB == name && !IsBlank(first.AddressB) &&
         !IsBlank(first.Calibration);
  }
  bool versionOk = false;
  if (ok) {
    AppVersion version;
    if (!AppVersion::TryParse(first.AddressA, version)) {
      // An unreadable version is treated as an ordinary failure and goes to the error page at the
      // end, not to the mismatch page below.
      message = "The service's version \"" + first.AddressA + "\" of " + name + " cannot be read.";
      code = std::string(T::kCodeVersionText);
      ok = false;
    } else if (version >= AppState::MinServiceVersion && version <= AppState::MaxServiceVersion) {
      // Both limits are inclusive, so a service at exactly the minimum or maximum version passes.
      versionOk = true;
    } else {
      const bool tooNew = version > AppState::MaxServiceVersion;
      if (tooNew) {
        message = name + " runs version " + version.ToString() + ", newer than this studio (" + RuntimeInfo::GetVersionLabel() +
                  ") supports.";
        code = std::string(T::kCodeTooNew);
        s.ActionButton->SetText(std::string(T::kUpdateAppText));
      } else {
        message = name + " runs version " + version.ToString() + ", older than this studio (" + RuntimeInfo::GetVersionLabel() +
                  ") needs: " + AppState::MinServiceVersion.ToString() + " or later.";
        code = std::string(T::kCodeTooOld);
        if (version < AppVersion::Parse(T::kThresholdVersionA)) {
          message += " Install the current service.";
          // A version below both thresholds gets the first link; one below threshold A but not
          // below B gets the second. From threshold A upwards the service can be updated from its
          // own page, so the link leads there.
          s.Link = std::string(version < AppVersion::Parse(T::kThresholdVersionB) ? T::kOldServiceLinkA : T::kOldServiceLinkB);
        } else {
          message += " Update it from its own page.";
          s.ActionButton->SetText(std::string(T::kOpenServiceText));
          s.Link = ServiceHostText::ServicePageAddress(host);
        }
      }
      LogFailure(name, host, message);
      UiPanelBase::Hide({s.Spinner, s.SuccessPanel});
      UiPanelBase::Show(*s.MismatchPanel);
      s.ResultLabel->SetText(std::string(tooNew ? T::kTooNewResult : T::kTooOldResult));
      // The message contains the service's name, so it is escaped as a whole before it reaches the
      // label.
      s.MismatchLabel->SetText(engine::RichText::Escape(message));
      s.AcceptButton->SetText(s.ActionButton->text());
      panel.StepIndex = 1;
      panel.SlideToStep(panel.GetSection1());
      Telemetry::Send(10, 7, OutcomeEvent(false, name, code));
      // The outcome has just been sent, before the user answers; this flag keeps the end of the
      // routine from sending it a second time.
      reported = true;
      s.Busy = false;
      s.AcceptButton->SetEnabled(true);
      s.DeclineButton->SetEnabled(true);
      // Clears a press left from an earlier page, which would otherwise answer this one at once.
      // There is no yield between enabling the buttons and this line, so no new press is lost.
      s.Choice = nullptr;
      for (;;) {
        // Cancelling is tested before the buttons, so a press made in the same frame as a cancel
        // has no effect.
        if (s.Cancelled) {
          s.Busy = true;
          break;
        }
        if (s.Choice == s.DeclineButton) {
          s.Busy = true;
          if (!s.Cancelled) {
            Telemetry::Send(10, 0, {{std::string(T::kKeyElement), std::string(T::kDeclineText)},
                                    {std::string(T::kKeyStep), std::string(T::kStepMismatch)}});
            s.ShowServiceList();
          }
          break;
        }
        if (s.Choice == s.AcceptButton) {
          if (tooNew) {
            Telemetry::Send(3, 2, {{std::string(T::kKeyElement), std::string(T::kLinkEventName)},
                                   {std::string(T::kKeyLink), std::string(T::kUpdateEventText)},
                                   {std::string(T::kKeyDetail), TelemetryValue{}}});
            s.AppUpdateChosen = true;
            s.FinishAndLeave();
          } else {
            Telemetry::Send(3, 2, {{std::string(T::kKeyElement), std::string(T::kLinkEventName)},
                                   {std::string(T::kKeyLink), s.GetLinkEventText()},
                                   {std::string(T::kKeyDetail), TelemetryValue{}}});
            if (!s.Link.empty()) engine::Application::OpenURL(s.Link);
            // Clearing the choice keeps the page open after the link: the user can open it again,
            // and the loop goes on until a decline or a cancel. Without it the link would open
            // again every frame.
            s.Choice = nullptr;
          }
        }
        co_yield nullptr;
      }
    }
  }

  bool streamsOk = false;
  if (versionOk) {
    // The setting the studio needs, confirmed by the service.
    s.RequestOutcome = false;
    StringListEndpoint list;
    // Named, not a lambda inside the co_yield expression: GCC 12 destroys such a temporary twice,
    // which here dropped one reference too many to the state.
    const std::function<void(bool)> onConfirmed = [state](bool result) { state->RequestOutcome = result; };
    co_yield s.RunStep(ServiceRequestRoutineC(list, std::string(T::kWantedSetting), host, onConfirmed,
                                              T::kSettingTimeoutSeconds));
    ok = s.RequestOutcome && !s.Cancelled && !s.Failed;
    message = std::string(T::kMessageSetting);
    code = std::string(T::kCodeSetting);
    if (ok) {
      // Live streams: enough of each within 5 s of real time.
      s.StreamCounts = {0, 0, 0};
      {
        // The inner block bounds the subscribers' life: on leaving it they are stopped and joined,
        // before the user is asked anything.
        StreamTest streams(s, host);
        // Real time is used so that a changed or paused game clock cannot stretch the test.
        const float deadline = engine::Time::realtimeSinceStartup() + T::kStreamTestSeconds;
        for (;;) {
          if (s.Cancelled) break;
          // Tested before the deadline, so messages drained in the previous turn still count even
          // if time has run out since.
          if (GuidedFlowPanel::HasEnoughMessages(s.StreamCounts[0], s.StreamCounts[1], s.StreamCounts[2])) break;
          if (engine::Time::realtimeSinceStartup() >= deadline) break;
          streams.Drain(s.StreamCounts);
          co_yield nullptr;
        }
      }
      // The loop ends on enough messages, on the deadline or on a cancel, so the counts are judged
      // once more here to tell these apart.
      streamsOk = GuidedFlowPanel::HasEnoughMessages(s.StreamCounts[0], s.StreamCounts[1], s.StreamCounts[2]) &&
                  !s.Cancelled;
      ok = streamsOk;
      message = std::string(T::kMessageStreams);
      code = std::string(T::kCodeStreams);
    }
  }

  if (streamsOk) {
    // Result page: the user confirms.
    UiPanelBase::Hide({s.Spinner, s.MismatchPanel});
    UiPanelBase::Show(*s.SuccessPanel);
    s.ResultLabel->SetText(engine::RichText::Escape(name) + std::string(T::kSuccessSuffix));
    s.AcceptButton->SetText(std::string(T::kUseServiceText));
    panel.StepIndex = 1;
    // Cleared before the wait below, which would otherwise end at once on an old press.
    s.Choice = nullptr;
    panel.SlideToStep(panel.GetSection1());
    s.Busy = false;
    s.AcceptButton->SetEnabled(true);
    s.DeclineButton->SetEnabled(true);
    while (s.Choice == nullptr && !s.Cancelled) co_yield nullptr;
    s.Busy = true;
    if (!s.Cancelled && s.Choice == s.DeclineButton) {
      Telemetry::Send(10, 0, {{std::string(T::kKeyElement), std::string(T::kDeclineText)},
                              {std::string(T::kKeyStep), std::string(T::kStepSuccess)}});
      // A decline is a choice, not a failure: the list comes back, and the end of the routine
      // skips the error page because of this same choice.
      s.ShowServiceList();
    } else if (!s.Cancelled && s.Choice == s.AcceptButton) {
      // Final check: the same service answers as before.
      PrimaryServiceEndpoint last;
      ServiceRequestOutcome lastOutcome;
      co_yield s.RunStep(LocalServiceEndpoint::SendGetTo(&last, host, lastOutcome));
      // The user may have taken any length of time to confirm, so name, version and calibration
      // must all be unchanged. If the first reply gave version 2.1 and this one gives 2.2, the
      // attempt fails even when both are in range.
      ok = !s.Cancelled && !s.Failed && lastOutcome.IsSuccess() && last.AddressB == name &&
           last.AddressA == first.AddressA && last.Calibration == first.Calibration;
      message = std::string(T::kMessageFinal);
      code = std::string(T::kCodeFinal);
      // The newest reply is applied, and ApplyService sets Done, which the end of the routine
      // takes as success.
      if (ok) s.ApplyService(host, last);
    }
  }

  // End.
  if (!s.Done && !s.Cancelled && s.Choice != s.DeclineButton) {
    // An adopted service, a cancel and a decline all skip this block. What is logged and shown is
    // the message of the last stage reached.
    LogFailure(name, host, message);
    panel.StepIndex = 0;
    panel.SlideToStep(panel.GetSection1());
    s.ShowError(message);
    UiPanelBase::Show(*s.ErrorPanel);
  }
  // A decline on the result page has already sent its own event and is neither a success nor a
  // failure, so no outcome follows it.
  const bool declinedAfterSuccess = ok && s.Choice == s.DeclineButton;
  if (!s.Cancelled && !declinedAfterSuccess && !reported) {
    Telemetry::Send(10, 7, OutcomeEvent(s.Done, name, s.Done ? TelemetryValue{} : TelemetryValue{code}));
  }
}

}  // namespace

// shared_from_this hands the routine a share in this state; it throws unless the object is already
// owned by a shared_ptr.
engine::IEnumerator ServiceSetupState::TryConnect(std::int32_t index) {
  return TryConnectRoutine(shared_from_this(), index);
}

// Takes a reply into the running application without storing host or name in LocalServiceConfig
// and without setting Done. Unlike ApplyService, it resets the navigation unconditionally.
void ServiceSetupState::AdoptService(const PrimaryServiceEndpoint& reply) {
  AppState::ServiceEndpoint.AddressB = reply.AddressB;
  AppState::ServiceEndpoint.AddressA = reply.AddressA;
  AppState::ServiceEndpoint.Calibration = reply.Calibration;
  AppState::NavigationFlags = NavigationFlagSet{true, false, false};
  AppState::NavigationState = NavigationStateRecord{std::string(T::kServiceStatusText), true, false};
}

void ServiceSetupState::ApplyService(const std::string& host, const PrimaryServiceEndpoint& reply) {
  // Compares names alone: the same service found at a new host does not count as changed.
  const bool changed = reply.AddressB != ConfiguredName;
  LocalServiceConfig::SetHost(host);
  // Remembered for the next run, which offers to keep this service.
  LocalServiceConfig::SetServiceName(reply.AddressB);
  AppState::ServiceEndpoint.AddressB = reply.AddressB;
  AppState::ServiceEndpoint.AddressA = reply.AddressA;
  AppState::ServiceEndpoint.Calibration = reply.Calibration;
  // A service of an earlier run connected again in this one starts its set-up anew as well.
  if (!WasConfigured || changed || FromEarlierRun) {
    // With WasConfigured true, the same name and FromEarlierRun false, this is skipped and the
    // user's progress through the set-up is kept.
    AppState::NavigationFlags = NavigationFlagSet{true, false, false};
    AppState::NavigationState = NavigationStateRecord{std::string(T::kServiceStatusText), true, false};
  }
  MessageQueue::Post(T::kAppliedMessage, MessageKind::Success);
  // Read by the attempt that called this: it suppresses the error page, makes the outcome event a
  // success and keeps the keep button hidden.
  Done = true;
}

}  // namespace appweave::ui
