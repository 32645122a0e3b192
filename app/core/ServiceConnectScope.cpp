/*
 * Runs the connection as one coroutine that repeats a chain of requests, where a step starts only
 * when the one before it succeeded, until the chain completes, the version differs or the deadline
 * passes. The routine then ends in OnConnected, which lays out the scene and installs the
 * watchers, or in OnFailed, which records and reports a reason. A set-up that throws also goes to
 * OnFailed, so failureReason_ passes between the two paths. The routine and the watchers share
 * ownership of the scope, which therefore outlives the call to Run; the controller is held by
 * reference and must outlive them.
 */
#include "app/core/ServiceConnectScope.h"

#include <functional>
#include <string>
#include <utility>

#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/SceneObjects.h"
#include "app/core/TakeDetails.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/core/IdentifiedObject.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/RuntimeStats.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"

namespace appweave {

namespace {

constexpr const char* kLogProbing = "Looking for the local tracking service";
constexpr const char* kLogAnnouncing = "Local tracking service found; announcing the working mode";
constexpr const char* kLogFetching = "Fetching the capture area, transform and camera";
constexpr const char* kNoticeFailed = "The local tracking service could not be reached.";
// The reasons are the last words of the log line in OnFailed, which adds the full stop.
// failureReason_ views them without copying, so a reason must have static storage.
constexpr std::string_view kReasonMismatch = "its version differs";
constexpr std::string_view kReasonTimeOut = "it did not answer in time";
constexpr std::string_view kReasonSetUp = "its capture area could not be laid out";

// Real time goes on while engine time is paused or scaled, so the deadline and the pauses between
// attempts measure the same clock.
float Now() { return engine::Time::realtimeSinceStartup(); }

}  // namespace

// The shared pointer is stored in the coroutine's frame and keeps the scope alive across the
// yields. The scope must already be owned by a shared_ptr, or shared_from_this throws.
engine::IEnumerator ServiceConnectScope::Run() { return RunRoutine(shared_from_this()); }

engine::IEnumerator ServiceConnectScope::RunRoutine(std::shared_ptr<ServiceConnectScope> self) {
  bool connected = false;
  bool versionMismatch = false;
  const float deadline = Now() + kAttemptSeconds;
  ServiceHost* host = self->Controller.Host();
  // A null host skips the loop and ends as a failed connection. The deadline is tested between
  // steps, so this loop does not interrupt a request that is already under way.
  while (host != nullptr && !connected && !versionMismatch && Now() < deadline) {
    // Filled by the announcement's callback, which may never come.
    auto received = std::make_shared<bool>(false);
    engine::Debug::Log(kLogProbing);
    // The request gets a raw pointer to the probe and fills the outcome, so both stay in the
    // coroutine's frame until the yield has returned.
    auto probe = std::make_shared<PrimaryServiceEndpoint>();
    ServiceRequestOutcome probeOutcome;
    engine::IEnumerator probeRequest = LocalServiceEndpoint::SendGet(probe.get(), probeOutcome);
    co_yield probeRequest;
    const bool probeOk = LocalServiceEndpoint::IsSuccess(probeOutcome);
    // Only a successful reply can show a mismatch. A failed probe leaves the flag false and is
    // retried, while a differing version ends the loop at once, as asking again would not change
    // it.
    versionMismatch = probeOk && probe->AddressA != AppState::ServiceEndpoint.AddressA;
    if (probeOk && !versionMismatch && Now() < deadline) {
      engine::Debug::Log(kLogAnnouncing);
      std::string_view text = kModeStandard;
      // The alternate mode wins when both flags are set: true and true announces "alternate".
      if (AppState::AlternateInputMode) {
        text = kModeAlternate;
      } else if (AppState::SecondaryInputMode) {
        text = kModeSecondary;
      }
      // Built before the yield: GCC 12 destroys temporaries with destructors inside a co_yield
      // expression twice.
      const std::function<void(bool)> onReply = [received](bool value) { *received = value; };
      // The announcement may use only the time left: when 6 s of the 20 are spent, it gets 14. The
      // callback shares ownership of its flag, so a reply after this attempt has ended still
      // writes to valid memory.
      engine::IEnumerator announce =
          ServiceRequestRoutineB(host->StringList(), std::string(text), onReply, deadline - Now());
      co_yield announce;
      // A reply of false and no reply are treated alike: the fetches are skipped and the next
      // attempt starts again from the probe.
      if (*received && Now() < deadline) {
        engine::Debug::Log(kLogFetching);
        ServiceRequestOutcome area;
        // The three fetches write straight into the host's records, which OnConnected reads later.
        // If one fails, the next attempt repeats the whole chain, including those that succeeded.
        engine::IEnumerator areaRequest = LocalServiceEndpoint::SendGet(&host->Area(), area);
        co_yield areaRequest;
        if (LocalServiceEndpoint::IsSuccess(area) && Now() < deadline) {
          ServiceRequestOutcome transform;
          engine::IEnumerator transformRequest = LocalServiceEndpoint::SendGet(&host->Transform(), transform);
          co_yield transformRequest;
          if (LocalServiceEndpoint::IsSuccess(transform) && Now() < deadline) {
            ServiceRequestOutcome camera;
            engine::IEnumerator cameraRequest = LocalServiceEndpoint::SendGet(&host->CameraIntrinsics(), camera);
            co_yield cameraRequest;
            // The deadline is not tested after the last fetch, so a camera record that arrives
            // late still completes the connection.
            connected = LocalServiceEndpoint::IsSuccess(camera);
          }
        }
      }
    }
    // No pause is made once the outcome is known or the time is up. An attempt that fails at 19.5
    // s waits until about 20.5 s, and the loop then ends without another probe.
    if (!connected && !versionMismatch && Now() < deadline) {
      co_yield engine::WaitForSecondsRealtime{kPauseSeconds};
    }
  }
  if (connected) {
    bool done = false;
    try {
      self->OnConnected();
      done = true;
    } catch (const std::exception& error) {
      // A capture area the scene cannot lay out (a centre of fewer than two values, for one)
      // counts as a failed connection, so the result is always completed.
      engine::Debug::LogError(std::string("Setting up the connected service failed: ") + error.what());
    }
    if (done) co_return;
    // Set before OnFailed, which puts in the time-out reason only when none is present.
    self->failureReason_ = kReasonSetUp;
  }
  self->OnFailed(versionMismatch);
}

void ServiceConnectScope::OnConnected() {
  MainController& c = Controller;
  ServiceHost& host = *c.Host();
  // The mode pair at connection time. The watcher below compares with this pair and not with the
  // previous value, so a report of the same pair does nothing.
  const std::pair<bool, bool> snapshot{AppState::AlternateInputMode, AppState::SecondaryInputMode};
  const AreaEndpoint& area = host.Area();
  // Checked before anything in the scene changes, because the lines below index Values[0] and
  // Values[1].
  if (area.Values.size() < 2) throw IndexError("The capture area's centre holds fewer than two values");
  if (c.SkeletonLines) {
    c.SkeletonLines->SetPoints(ServicePoseMath::ToVector3List(area));
    c.SkeletonLines->SetHeight(area.Size);
  }
  // The first value changes sign for the toggle, and the markers take only the second, as z. A
  // centre of (2, 3) puts the toggle at (-2, 3) and the markers at (0, 0, 3).
  if (c.MarkerToggle) c.MarkerToggle->SetGroundPosition(-area.Values[0], area.Values[1]);
  if (c.Markers) c.Markers->transform()->SetPosition(engine::Vector3(0.0f, 0.0f, area.Values[1]));
  // Points and width are read back from SkeletonLines when it exists, so the material and the
  // renderer use what that object holds; otherwise they come from the fetched area.
  const std::vector<engine::Vector3> points =
      c.SkeletonLines ? c.SkeletonLines->GetPoints() : ServicePoseMath::ToVector3List(area);
  const float width = c.SkeletonLines ? c.SkeletonLines->GetHeight() : area.Size;
  if (c.AuxObject) {
    const engine::Vector4 plain(1.0f, 1.0f, 1.0f, 1.0f);
    const engine::Ref<engine::Material> materials[] = {c.AuxObject->Material};
    SceneVisualSetup::ApplyShaderProperties(points, materials, width, plain, plain, 1.0f, 0.0f);
  }
  if (c.Renderer) c.Renderer->SetTarget(points);
  if (auto* images = host.CameraImages()) images->Start();
  if (auto* frames = host.ObjectFrames()) frames->Start();
  c.StartCoroutine(RuntimeStats::CreateSamplingRoutine(std::string(kStatsRoutineName)));

  // The watchers run on after RunRoutine has returned, so their lambdas hold the scope by shared
  // pointer.
  std::shared_ptr<ServiceConnectScope> self = shared_from_this();
  c.StartCoroutine(ValueWatch::Observe(
      []() -> std::shared_ptr<TakeDetails> {
        // Without a workspace the watched value is null, which SendProfilePoints ignores.
        const auto& workspace = AppState::CurrentWorkspace;
        return workspace ? RecordSelection::GetSelected(workspace->TakeDetailsList) : nullptr;
      },
      [self](const std::shared_ptr<TakeDetails>& profile) { self->SendProfilePoints(profile); }));
  // Both settings must agree: PoseMode 1 with pose mode disabled gives false, which is sent as 0.
  c.StartCoroutine(ValueWatch::Observe(
      [] { return AppState::Settings->PoseModeEnabled && AppState::Settings->PoseMode == 1; },
      [self](const bool& value) { self->SendHandSourceFlag(value); }));
  c.StartCoroutine(ValueWatch::Observe(
      [] { return std::pair<bool, bool>(AppState::AlternateInputMode, AppState::SecondaryInputMode); },
      [snapshot](const std::pair<bool, bool>& now) {
        if (now != snapshot) PageTracker::ReportActiveScene();
      }));
  c.StartCoroutine(ValueWatch::Observe([self] { return self->GetCurrentFrame(); },
                                       [self](const std::shared_ptr<const link::ObjsFrame>&) { self->UpdatePointCloud(); }));
  SceneObjects::StartConditionWatch(c.SelfRef(), [self] { return self->IsFrameFlowHealthy(); });
  c.SetUpCaptureAreaOutline();
  // Success is published last, so whoever waits on Result finds the scene laid out and the reason
  // empty. An exception further up leaves Result open for OnFailed to complete.
  failureReason_ = {};
  Result->SetResult(true);
}

void ServiceConnectScope::OnFailed(bool versionMismatch) {
  if (versionMismatch) {
    failureReason_ = kReasonMismatch;
  } else if (failureReason_.empty()) {
    // The fallback reason, used for every failure without a more exact one, such as a null host or
    // a refused announcement.
    failureReason_ = kReasonTimeOut;
  }
  Result->SetResult(false);
  MessageQueue::Post(kNoticeFailed, MessageKind::Error);
  // The versions this release works with (both bounds included), then the host it tried.
  engine::Debug::LogError("Could not connect to the local tracking service (expected version " +
                          AppState::MinServiceVersion.ToString() + " to " + AppState::MaxServiceVersion.ToString() +
                          ") at " + LocalServiceConfig::Host() + ": " + std::string(failureReason_) + ".");
  PageTracker::ShowSubPage(1);
}

void ServiceConnectScope::SendProfilePoints(const std::shared_ptr<TakeDetails>& profile) {
  if (!profile) return;
  auto request = std::make_shared<ServiceEndpointC>();
  request->Command = std::string(kProfileCommand);
  // Count is the number of single coordinates, not of points: 4 offsets give a Count of 12 beside
  // 4 triples in Values.
  request->Count = static_cast<int>(3 * profile->Offsets.size());
  request->Values.reserve(profile->Offsets.size());
  for (const engine::Vector3& offset : profile->Offsets) request->Values.push_back({offset.x, offset.y, offset.z});
  Controller.StartCoroutine(LocalServiceEndpoint::SendJsonB(std::move(request)));
}

void ServiceConnectScope::SendHandSourceFlag(bool serviceHands) {
  auto request = std::make_shared<HandSourceEndpoint>();
  request->Value = serviceHands ? 1 : 0;
  Controller.StartCoroutine(LocalServiceEndpoint::SendJsonB(std::move(request)));
}

std::shared_ptr<const link::ObjsFrame> ServiceConnectScope::GetCurrentFrame() const {
  return Controller.GetCurrentSlot().Frame;
}

void ServiceConnectScope::UpdatePointCloud() { Controller.UpdatePointCloud(); }

bool ServiceConnectScope::IsFrameFlowHealthy() const {
  const std::int32_t mode = Controller.Mode;
  // Only modes 1, 2 and 5 are judged by arriving frames; any other mode counts as healthy.
  if (mode != 2 && mode != 1 && mode != 5) return true;
  // The comparison is strict and uses engine time, not Now(): a frame that arrived at 10.0 is
  // healthy until just before 11.0.
  return Controller.GetCurrentSlot().ArrivalTime + 1.0f > engine::Time::time();
}

}  // namespace appweave
