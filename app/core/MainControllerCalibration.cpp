// The calibration routine (mode 2): waits until the person stands tracked inside the capture
// area, asks the local service to calibrate, follows the object's state through the calibration
// and stores the resulting body proportions as a new, selected actor profile. A failure starts
// the routine over; a cancel while waiting, or success, leaves it.
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/JsonStore.h"
#include "app/core/MainController.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeDetails.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/TextUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {

// Runs one calibration attempt as a coroutine that yields while the controller goes on updating
// the request flags and Slots it reads. Control passes through a wait for the person, the service
// request and two waits on the object's state, then either stores the bone offsets of the newest
// tracked pose or reports a failure. Each attempt ends by handing over through RunModeRoutine: to
// the follow-up after a cancel or success, or to a fresh attempt that inherits the follow-up after
// a failure.
constexpr const char* kNoticeStartA = "Step into the capture area and stand still ";
// Kept apart from its neighbours because only this middle piece goes through TextUtil::Wrap; the
// spaces around it belong to the outer pieces.
constexpr const char* kNoticeStartB = "in the arms-down pose";
constexpr const char* kNoticeStartC = " to create an actor profile.";
constexpr const char* kNoticeCancelled = "Actor calibration cancelled.";
constexpr const char* kNoticeCreated = " was created.";
constexpr const char* kNoticeRequestFailed = "The tracking service could not start the calibration.";
constexpr const char* kNoticeNotTracked = "Calibration failed: you were not tracked afterwards.";
constexpr const char* kReasonRequestFailed = "request failed";
constexpr const char* kReasonNotTracked = "not tracked after calibration";
constexpr const char* kReasonCancelled = "cancelled";
constexpr const char* kProfileBaseName = "Actor";
constexpr const char* kKeySuccess = "success";
constexpr const char* kKeyReason = "reason";
constexpr const char* kKeyMeasureA = "height";
constexpr const char* kKeyMeasureB = "arm_span";
constexpr const char* kNoticeTimedOut = "Calibration failed: the tracking service did not finish in time.";
constexpr const char* kReasonTimedOut = "calibration timed out";
// Real time the service gets to go through its calibration phases.
constexpr float kCalibrationPhaseSeconds = 30.0f;

// Only reports the cancel. The caller must still hand over, and must call this after testing the
// flag but before RunModeRoutine clears it.
void SendCancelled() {
  MessageQueue::PostDefault(kNoticeCancelled);
  TelemetryProperties properties;
  properties.emplace_back(kKeyReason, std::string(kReasonCancelled));
  Telemetry::Send(13, 6, properties);
}

}  // namespace

namespace {

// Every wait after the request ends on a cancel or after kCalibrationPhaseSeconds, so a service
// that never finishes its calibration cannot hold the studio in mode 2.
engine::IEnumerator CalibrationRoutine(MainController* c, engine::IEnumerator followUp) {
  c->Mode = 2;
  // Playback is switched off before the first wait because the attempt measures the live person,
  // not a take being played.
  AppState::Settings->PlaybackActive = false;
  MessageQueue::PostDefault(std::string(kNoticeStartA) + TextUtil::Wrap(kNoticeStartB) + kNoticeStartC);
  const engine::WaitUntil readyOrCancelled{[c] { return c->IsSubjectInAreaOrCancelled(); }};
  co_yield readyOrCancelled;

  const char* failure = nullptr;
  const char* failureNotice = nullptr;
  // The wait also ends on a cancel, so the position is tested again. A cancel raised while the
  // person is inside passes this test; its flag stays set and ends both later waits at once.
  if (!c->IsSubjectInArea()) {
    if (c->RequestCancelCalibration) SendCancelled();
    c->RunModeRoutine(std::move(followUp));
    co_return;
  }

  // The endpoint and outcome are handed over by pointer and reference, so both stay in this
  // coroutine's frame until the request has finished and the outcome is read.
  auto endpoint = std::make_shared<RecordingServiceEndpoint>();
  ServiceRequestOutcome outcome;
  engine::IEnumerator request = LocalServiceEndpoint::SendJsonA(endpoint.get(), outcome);
  co_yield request;
  if (!LocalServiceEndpoint::IsSuccess(outcome)) {
    failure = kReasonRequestFailed;
    failureNotice = kNoticeRequestFailed;
  } else {
    // The service is calibrating once the object leaves the tracked state; a cancel still ends
    // the wait, so a calibration that never starts cannot hold the studio.
    const float deadline = engine::Time::realtimeSinceStartup() + kCalibrationPhaseSeconds;
    // Both waits share this one deadline: if the calibration takes 8 seconds to start, 22 of the
    // 30 remain for its phases.
    const auto timedOut = [deadline] { return engine::Time::realtimeSinceStartup() >= deadline; };
    const engine::WaitUntil started{[c, timedOut] { return c->IsUntracked() || c->RequestCancelCalibration || timedOut(); }};
    co_yield started;
    // Sampled between the waits because success needs the object tracked again at the end, when a
    // calibration that never started could no longer be told from a finished one.
    const bool sawStart = c->IsUntracked();
    const engine::WaitUntil phasesOver{
        [c, timedOut] { return c->IsPastCalibrationPhases() || c->RequestCancelCalibration || timedOut(); }};
    co_yield phasesOver;
    // Tested before any result is judged, so a cancel wins over a timeout or a finished
    // calibration and no profile is stored.
    if (c->RequestCancelCalibration) {
      SendCancelled();
      c->RunModeRoutine(std::move(followUp));
      co_return;
    }
    const auto tracked = c->Slots.find(3);
    // State 3 has a slot from construction on, so finding it proves little; it must also hold a
    // pose, and the current slot must be tracked with motion data.
    const bool usable = c->IsTracked() && c->GetCurrentSlot().HasFlaggedObject() && tracked != c->Slots.end() &&
                        tracked->second.HasPose();
    // Timeout is decided before usability. If the start was seen but the deadline passed
    // mid-phase, the reason is the timeout, even though the object is untracked as well.
    if (!sawStart || !c->IsPastCalibrationPhases()) {
      failure = kReasonTimedOut;
      failureNotice = kNoticeTimedOut;
    } else if (!usable) {
      failure = kReasonNotTracked;
      failureNotice = kNoticeNotTracked;
    } else {
      co_yield nullptr;
      const auto& workspace = AppState::CurrentWorkspace;
      if (!workspace) throw InvalidOperationError("No workspace is open to store the actor profile in");
      auto profile = std::make_shared<TakeDetails>();
      std::vector<std::string> names;
      // Names are gathered before the new profile joins the list, so it cannot clash with itself;
      // null entries are skipped.
      for (const auto& existing : workspace->TakeDetailsList) {
        if (existing) names.push_back(existing->Name);
      }
      profile->Name = StoragePaths::MakeUniqueName(kProfileBaseName, names);
      // The yield above let other work run, so the slot is looked up and checked again before its
      // pose is dereferenced.
      const auto found = c->Slots.find(3);
      if (found == c->Slots.end() || !found->second.HasPose()) {
        failure = kReasonNotTracked;
        failureNotice = kNoticeNotTracked;
      } else {
        const PoseRecord pose = found->second.FirstPose();
        // The offsets are copied into the profile, which therefore keeps its proportions when
        // later frames replace the slot.
        profile->Offsets.assign(pose.BoneOffsets->begin(), pose.BoneOffsets->end());
        profile->IsNew = true;
        RecordSelection::SelectOnlyAndAdd(workspace->TakeDetailsList, profile);
        // Saving follows the add so that the stored workspace includes the new profile, and
        // precedes the notice that announces it.
        JsonStore::Save(*workspace);
        MessageQueue::Post(TextUtil::Wrap(profile->Name) + kNoticeCreated, MessageKind::Success);
        TelemetryProperties properties;
        properties.emplace_back(kKeySuccess, true);
        // Success and failure send the same four keys under the same event; whatever does not
        // apply is sent as an empty value.
        properties.emplace_back(kKeyReason, TelemetryValue{});
        properties.emplace_back(kKeyMeasureA, Telemetry::Round(profile->MeasureHeight(), 2));
        properties.emplace_back(kKeyMeasureB, Telemetry::Round(profile->MeasureArmSpan(), 2));
        Telemetry::Send(13, 7, properties);
        c->RunModeRoutine(std::move(followUp));
        co_return;
      }
    }
  }
  // Only failure branches arrive here, and each has set both texts; a new branch must do so too,
  // since building a string from a null pointer is undefined.
  MessageQueue::Post(failureNotice, MessageKind::Error);
  TelemetryProperties properties;
  properties.emplace_back(kKeySuccess, false);
  properties.emplace_back(kKeyReason, std::string(failure));
  properties.emplace_back(kKeyMeasureA, TelemetryValue{});
  properties.emplace_back(kKeyMeasureB, TelemetryValue{});
  Telemetry::Send(13, 7, properties);
  // A finished coroutine cannot be rerun, so a new one is created and takes over the follow-up.
  // Attempts are not counted; the person can repeat them until one succeeds or is cancelled.
  c->RunModeRoutine(c->CreateCalibrationRoutine(std::move(followUp)));
}

}  // namespace

// The routine keeps a plain pointer to this controller, which must outlive it, and takes ownership
// of the follow-up.
engine::IEnumerator MainController::CreateCalibrationRoutine(engine::IEnumerator followUp) {
  return CalibrationRoutine(this, std::move(followUp));
}

}  // namespace appweave
