/*
 * Connects to the local tracking service through a fixed chain of requests, then watches that its
 * streams stay fresh. Start launches StartRoutine, and Update does nothing until that routine sets
 * Running as its last step. From then on Update writes the arrival times, StampB for object frames
 * and StampA for point clouds, and the condition handed to SceneObjects reads them. After a
 * time-out Running stays false and the subscribers are not started here.
 */
#include "app/core/PointCloudViewController.h"

#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "app/core/AppState.h"
#include "app/core/LiveFrameIntake.h"
#include "app/core/SceneObjects.h"
#include "app/core/ViewSceneParts.h"
#include "app/core/ViewTexts.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/TransformUtil.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/QualitySettings.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"

namespace appweave {
namespace {

constexpr float kConnectSeconds = 20.0f;
constexpr float kRetryPauseSeconds = 1.0f;
constexpr float kFreshSeconds = 1.0f;
constexpr float kImageExtent = 100.0f;
const engine::Vector4 kPlainLook(1.0f, 1.0f, 1.0f, 1.0f);

struct ReadyHolder {
  bool Ready = false;
};

}  // namespace

const std::array<engine::Vector3, 4> PointCloudViewController::CornerPoints = {
    engine::Vector3(-100.0f, 0.0f, -100.0f), engine::Vector3(-100.0f, 0.0f, 100.0f),
    engine::Vector3(100.0f, 0.0f, -100.0f), engine::Vector3(100.0f, 0.0f, 100.0f)};

void PointCloudViewController::Start() { StartCoroutine(StartRoutine(SelfAs<PointCloudViewController>())); }

void PointCloudViewController::Update() {
  if (!Running || !Service) return;
  ServiceHost& host = Service->Host();
  const float now = engine::Time::time();
  if (std::shared_ptr<const link::ObjsFrame> frame = LiveFrameIntake::TakeNewestObjects(host)) {
    LastObjectFrame = std::move(frame);
    StampB = now;
  }
  // Camera images are not shown here; taking them keeps their queue from filling.
  if (CameraImageSubscriber* images = host.CameraImages()) {
    std::optional<CameraImageItem> image;
    images->TryGetLatest(image);
  }
  // The cloud's contents are dropped; what counts is when it came, noted at most once per Update.
  AuxStreamSubscriber* clouds = host.AuxStream();
  std::optional<link::PointCloudFrame> cloud;
  if (clouds != nullptr && clouds->TryGetLatest(cloud)) {
    LiveFrameIntake::NotePointFrame(RecentPointFrameTimes, now);
    StampA = now;
  }
}

engine::IEnumerator PointCloudViewController::StartRoutine(engine::Ref<PointCloudViewController> view) {
  engine::Application::SetTargetFrameRate(view->TargetFrameRate);
  engine::QualitySettings::SetVSyncCount(0);
  TransformUtil::Hide(view->ImageObject);
  const std::array<engine::Ref<engine::Material>, 1> materials{view->ImageObject->sharedMaterial()};
  SceneVisualSetup::ApplyShaderProperties(CornerPoints, materials, kImageExtent, kPlainLook, kPlainLook, 1.0f, 1.0f);
  view->StartCoroutine(ViewportRenderFeature::CreateRoutine());

  // Service must be assigned before the routine runs, and its host must outlive it: this reference
  // is used across the yields below.
  ServiceHost& host = view->Service->Host();
  bool done = false;
  const float deadline = engine::Time::realtimeSinceStartup() + kConnectSeconds;
  const auto timeRemains = [deadline] { return engine::Time::realtimeSinceStartup() < deadline; };

  // Each attempt starts again from the probe. The time is checked before each further step because
  // a request may itself use up what was left.
  while (!done && timeRemains()) {
    // One holder per attempt, shared with the callback, so a late answer to an earlier attempt
    // cannot mark a newer one ready.
    const auto holder = std::make_shared<ReadyHolder>();
    engine::Debug::Log(ViewTexts::kProbing);
    PrimaryServiceEndpoint endpoint;
    ServiceRequestOutcome probe;
    co_yield LocalServiceEndpoint::SendGet(&endpoint, probe);
    holder->Ready = false;
    // The service must be the one this application paired with (same identity text).
    if (probe.IsSuccess() && endpoint.AddressB == AppState::ServiceEndpoint.AddressB && timeRemains()) {
      engine::Debug::Log(ViewTexts::kServiceFound);
      // Built before the yield: GCC 12 mishandles temporaries with destructors in co_yield.
      const std::function<void(bool)> onReady = [holder](bool ready) { holder->Ready = ready; };
      // The connection gets what is left of the 20 s: if the probe ends after 5 s, it is given 15
      // s.
      const engine::IEnumerator connect = ServiceRequestRoutineB(
          host.StringList(), std::string(ViewTexts::kViewConnection), onReady,
          deadline - engine::Time::realtimeSinceStartup());
      co_yield connect;
      if (holder->Ready && timeRemains()) {
        engine::Debug::Log(ViewTexts::kConnectionAccepted);
        host.EndpointD().Text = std::string(ViewTexts::kPointCloudStatus);
        ServiceRequestOutcome status;
        co_yield LocalServiceEndpoint::SendJsonB(&host.EndpointD(), status);
        if (status.IsSuccess() && timeRemains()) {
          ServiceRequestOutcome transform;
          co_yield LocalServiceEndpoint::SendGet(&host.Transform(), transform);
          if (transform.IsSuccess() && timeRemains()) {
            ServiceRequestOutcome camera;
            co_yield LocalServiceEndpoint::SendGet(&host.CameraIntrinsics(), camera);
            // No time check follows: once the last request succeeds, the connection counts even if
            // the deadline passed meanwhile.
            done = camera.IsSuccess();
          }
        }
      }
    }
    if (!done && timeRemains()) co_yield engine::WaitForSecondsRealtime{kRetryPauseSeconds};
  }

  if (!done) {
    MessageQueue::Post(ViewTexts::kConnectFailedNotice, MessageKind::Error);
    engine::Debug::LogError(ViewTexts::kConnectFailedLog);
    // The sub-page is set first so that it is in place when SetPage runs.
    PageTracker::SubPage = 1;
    PageTracker::SetPage(std::string(ViewTexts::kFailurePage));
    co_return;
  }

  host.StartSubscribers();
  view->StartCoroutine(RuntimeStats::CreateSamplingRoutine(std::string(ViewTexts::kStatsName)));
  // Starting both stamps at the current time gives the streams one second to deliver before the
  // watch finds them stale.
  view->StampA = engine::Time::time();
  view->StampB = engine::Time::time();
  PointCloudViewController* self = view.get();
  // Both streams must be fresh: with both stamps at 10.0 the condition holds at 10.9 and fails at
  // 11.0. The lambda keeps a plain pointer, so the watch must not outlive the view.
  SceneObjects::StartConditionWatch(view, [self] {
    const float now = engine::Time::time();
    return now < self->StampB + kFreshSeconds && self->StampA + kFreshSeconds > now;
  });
  view->Running = true;
}

}  // namespace appweave
