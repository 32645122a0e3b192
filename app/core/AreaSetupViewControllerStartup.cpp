// The area set-up view's start-up routine: at most 20 s of real time to connect to the local
// tracking service (probe, view connection, transform, capture area, camera), the optional
// service check, then the capture area laid out and the subscribers and watchers started.
#include <memory>

#include "app/core/AppState.h"
#include "app/core/AreaSetupViewController.h"
#include "app/core/SceneObjects.h"
#include "app/core/ViewTexts.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/QualitySettings.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"

namespace appweave {
namespace {

constexpr float kConnectSeconds = 20.0f;
constexpr float kCheckSeconds = 20.0f;
constexpr float kRetryPauseSeconds = 1.0f;

// A reply flag the confirming routines set through their callback; shared with the callback so
// that a late call after the attempt was given up writes to a flag nobody reads any more.
struct ReplyFlag {
  bool Value = false;
};

std::function<void(bool)> SetterOf(const std::shared_ptr<ReplyFlag>& flag) {
  return [flag](bool value) { flag->Value = value; };
}

// The reason text of a check that did not confirm. The confirming routine empties the status
// before every request, so an empty status means no request of the check was answered.
std::string CheckFailureReason(const ServiceEndpointE& check) {
  if (check.Text.empty()) return std::string(ViewTexts::kCheckNoAnswer);
  if (check.Text == ViewTexts::kCheckStatusUnknown) return std::string(ViewTexts::kCheckUnknownReason);
  return check.Text;
}

}  // namespace

engine::IEnumerator AreaSetupViewController::StartupRoutine(engine::Ref<AreaSetupViewController> view) {
  engine::Application::SetTargetFrameRate(view->TargetFrameRate);
  engine::QualitySettings::SetVSyncCount(0);
  view->ViewMode = AppState::AlternateInputMode ? 0 : 1;
  view->StartCoroutine(ViewportRenderFeature::CreateRoutine());
  TransformUtil::Hide(view->Outline);
  TransformUtil::Hide(view->Ground);
  TransformUtil::Hide(view->Renderer);

  ServiceHost& host = view->Service->Host();
  const float deadline = engine::Time::realtimeSinceStartup() + kConnectSeconds;
  const auto timeRemains = [deadline] { return engine::Time::realtimeSinceStartup() < deadline; };
  bool connected = false;

  while (!connected && timeRemains()) {
    const auto reply = std::make_shared<ReplyFlag>();
    engine::Debug::Log(ViewTexts::kProbing);
    PrimaryServiceEndpoint probe;
    ServiceRequestOutcome probeOutcome;
    co_yield LocalServiceEndpoint::SendGet(&probe, probeOutcome);
    reply->Value = false;
    // A version other than ours fails the attempt like any other; the deadline decides.
    if (probeOutcome.IsSuccess() && probe.AddressA == AppState::ServiceEndpoint.AddressA && timeRemains()) {
      engine::Debug::Log(ViewTexts::kServiceFound);
      // Built before the yield: GCC 12 mishandles temporaries with destructors in co_yield.
      const engine::IEnumerator connect = ServiceRequestRoutineB(
          host.StringList(), std::string(ViewTexts::kViewConnection), SetterOf(reply),
          deadline - engine::Time::realtimeSinceStartup());
      co_yield connect;
      if (reply->Value && timeRemains()) {
        engine::Debug::Log(ViewTexts::kConnectionAccepted);
        ServiceRequestOutcome transformOutcome;
        co_yield LocalServiceEndpoint::SendGet(&host.Transform(), transformOutcome);
        if (transformOutcome.IsSuccess() && timeRemains()) {
          ServiceRequestOutcome areaOutcome;
          co_yield LocalServiceEndpoint::SendGet(&host.Area(), areaOutcome);
          if (areaOutcome.IsSuccess() && timeRemains()) {
            ServiceRequestOutcome cameraOutcome;
            co_yield LocalServiceEndpoint::SendGet(&host.CameraIntrinsics(), cameraOutcome);
            connected = cameraOutcome.IsSuccess();
          }
        }
      }
    }
    if (!connected && timeRemains()) co_yield engine::WaitForSecondsRealtime{kRetryPauseSeconds};
  }

  if (connected && !AppState::AlternateInputMode && !AppState::NavigationFlags.C) {
    const auto check = std::make_shared<ReplyFlag>();
    MessageQueue::PostDefault(ViewTexts::kCheckRunning);
    const engine::IEnumerator checkRoutine = ServiceRequestRoutineA(host.EndpointE(), SetterOf(check), kCheckSeconds);
    co_yield checkRoutine;
    if (!check->Value) {
      const std::string reason = CheckFailureReason(host.EndpointE());
      MessageQueue::Post(ViewTexts::kCheckFailedNotice, MessageKind::Error);
      engine::Debug::LogError(std::string(ViewTexts::kCheckFailedLog) + reason);
    }
    ServiceRequestOutcome transformOutcome;
    co_yield LocalServiceEndpoint::SendGet(&host.Transform(), transformOutcome);
    connected = transformOutcome.IsSuccess();
    if (check->Value && connected) MessageQueue::Post(ViewTexts::kCheckPassedNotice, MessageKind::Success);
  }

  if (!connected) {
    MessageQueue::Post(ViewTexts::kConnectFailedNotice, MessageKind::Error);
    engine::Debug::LogError(ViewTexts::kConnectFailedLog);
    PageTracker::ShowSubPage(1);
    co_return;
  }

  view->Ground->SetColor(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
  host.StartSubscribers();
  view->StartCoroutine(RuntimeStats::CreateSamplingRoutine(std::string(ViewTexts::kStatsName)));
  const std::vector<engine::Vector3> points = ServicePoseMath::ToVector3List(host.Area());
  view->Outline->SetPoints(points);
  view->Outline->SetHeight(host.Area().Size);
  const std::vector<float>& centre = host.Area().Values;
  if (centre.size() >= 2) {
    // The centre is in the service's frame: its x is mirrored into the engine's.
    view->Ground->SetGroundPosition(-centre[0], centre[1]);
  } else {
    engine::Debug::LogWarning(ViewTexts::kCentreMissing);
  }
  view->FrameCameras(points);
  view->FramePlane(points);
  TransformUtil::Show(view->Outline);
  TransformUtil::Show(view->Ground);
  TransformUtil::Show(view->Renderer);
  AreaSetupViewController* self = view.get();
  view->StartCoroutine(ValueWatch::ObserveWithRoutine(
      std::function<ViewFlags()>([] {
        const NavigationStateRecord& state = AppState::NavigationState;
        return ViewFlags{state.Text, state.First, state.Second};
      }),
      std::function<engine::IEnumerator(const ViewFlags&)>(
          [self](const ViewFlags& flags) { return self->CreateModeRoutine(flags); })));
  view->FrameStamp = engine::Time::time();
  view->PointCloudStamp = engine::Time::time();
  SceneObjects::StartConditionWatch(view, [self] { return self->HasFreshData(); });
  view->Running = true;
}

}  // namespace appweave
