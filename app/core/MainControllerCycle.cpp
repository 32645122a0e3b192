// The take cycle's small routines: start-up wait (mode 0), ready (1), profile wait (5) and the
// count-down (3). Each writes its mode when it starts and hands over to the next routine through
// RunModeRoutine as its last act.
#include <limits>

#include "app/core/AppState.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/MainController.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/TextUtil.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {

// Coroutines that suspend until a condition on the controller holds, then choose the successor
// from its flags. The usual path goes from start-up to ready, then straight to recording when the
// first object is already tracked, or through the count-down when it is not. Calibration is handed
// a ready routine to continue with. The request flags and CountdownSeconds are state shared with
// the controller, and the routines and their wait predicates hold it by raw pointer, so it must
// outlive them.
constexpr float kCountdownSeconds = 3.0f;
constexpr const char* kCountdownNoticeA = "Recording starts ";
constexpr const char* kCountdownNoticeB = "3 seconds";
constexpr const char* kCountdownNoticeC = " after you are tracked.";
constexpr const char* kReadyDispatchError = "Ready: no request and nothing changed; restarting the ready routine";
constexpr const char* kProfileWaitError = "Profile wait ended without a profile, playback or request";

engine::IEnumerator StartRoutine(MainController* c) {
  c->Mode = 0;
  const std::shared_ptr<AsyncResult<bool>> check = MainController::StartAsyncCheck(*c);
  co_yield check;
  // A failed check ends the cycle here: Running is not set, no successor starts, and this routine
  // leaves the mode at 0.
  if (!check->Value()) co_return;
  const engine::WaitUntil hasFrame{[c] { return c->HasCurrentFrame(); }};
  co_yield hasFrame;
  c->Running = true;
  c->RunModeRoutine(c->CreateReadyRoutine());
}

engine::IEnumerator ReadyRoutine(MainController* c) {
  c->Mode = 1;
  const engine::WaitUntil leave{[c] { return c->ShouldLeaveReady(); }};
  co_yield leave;
  // The order of the tests is the priority: a record request wins when calibration is requested as
  // well.
  if (c->RequestRecord) {
    c->RunModeRoutine(c->IsFirstObjectTracked() ? c->CreateRecordingRoutine() : c->CreateCountdownRoutine());
  } else if (c->RequestCalibration) {
    c->RunModeRoutine(c->CreateCalibrationRoutine(c->CreateReadyRoutine()));
  } else if (!MainController::HasSelectedProfile() && !AppState::Settings->PlaybackActive) {
    c->RunModeRoutine(c->CreateProfileWaitRoutine());
  } else {
    engine::Debug::LogError(kReadyDispatchError);
    c->RunModeRoutine(c->CreateReadyRoutine());
  }
}

engine::IEnumerator ProfileWaitRoutine(MainController* c) {
  c->Mode = 5;
  const engine::WaitUntil source{[c] { return c->HasPoseSource(); }};
  co_yield source;
  if (c->RequestCalibration) {
    c->RunModeRoutine(c->CreateCalibrationRoutine(c->CreateReadyRoutine()));
    co_return;
  }
  if (!MainController::HasSelectedProfile() && !AppState::Settings->PlaybackActive) engine::Debug::LogError(kProfileWaitError);
  c->RunModeRoutine(c->CreateReadyRoutine());
}

engine::IEnumerator CountdownRoutine(MainController* c) {
  // The largest float marks an armed count. It is above zero, so the loop waits for tracking
  // again, and it cannot be mistaken for the 0 that means finished.
  constexpr float kNoCountdown = std::numeric_limits<float>::max();
  c->Mode = 3;
  AppState::Settings->PlaybackActive = false;
  MessageQueue::PostDefault(std::string(kCountdownNoticeA) + TextUtil::Wrap(kCountdownNoticeB) + kCountdownNoticeC);
  c->CountdownSeconds = kNoCountdown;
  for (;;) {
    // If tracking drops with 1.2 seconds left, the inner loop ends, 1.2 is read here as positive,
    // and the count is armed again for the full three seconds.
    const float left = c->CountdownSeconds;
    if (left > 0.0f && !c->RequestCancelCountdown) {
      // Armed: the full count starts on the next tracked frame.
      c->CountdownSeconds = kNoCountdown;
      const engine::WaitUntil tracked{[c] { return c->IsTrackedOrCountdownCancelled(); }};
      co_yield tracked;
      const float start = engine::Time::time();
      while (c->CountdownSeconds > 0.0f && c->IsFirstObjectTracked() && !c->RequestCancelCountdown) {
        // With start at 10.0, a time of 11.2 leaves 1.8 and a time of 13.5 is clamped to 0. The
        // clamp makes the exact comparison with zero below dependable.
        c->CountdownSeconds = std::max(0.0f, start + kCountdownSeconds - engine::Time::time());
        co_yield nullptr;
      }
      continue;
    }
    // Zero is tested first, so a count that has finished leads to recording even if a cancel
    // arrives in the same frame.
    if (left == 0.0f) {
      c->RunModeRoutine(c->CreateRecordingRoutine());
    } else if (c->RequestCancelCountdown) {
      c->RunModeRoutine(c->CreateReadyRoutine());
    }
    co_return;
  }
}

}  // namespace

engine::IEnumerator MainController::CreateStartRoutine() { return StartRoutine(this); }
engine::IEnumerator MainController::CreateReadyRoutine() { return ReadyRoutine(this); }
engine::IEnumerator MainController::CreateCountdownRoutine() { return CountdownRoutine(this); }
engine::IEnumerator MainController::CreateProfileWaitRoutine() { return ProfileWaitRoutine(this); }

}  // namespace appweave
