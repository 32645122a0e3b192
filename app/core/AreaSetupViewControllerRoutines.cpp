// The area set-up view's two service routines: the view-mode request that follows the view
// flags, and the alignment that commits the point cloud's manual pose as the service's transform
// and uploads a new capture area.
#include <cmath>
#include <memory>

#include "app/core/AppState.h"
#include "app/core/AreaSetupViewController.h"
#include "app/core/ViewTexts.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

const engine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const engine::Color kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const engine::Color kRed(1.0f, 0.0f, 0.0f, 1.0f);

engine::IEnumerator ModeRoutine(engine::Ref<AreaSetupViewController> view, AreaSetupViewController::ViewFlags flags) {
  const bool first = std::get<1>(flags);
  const bool second = std::get<2>(flags);
  ServiceEndpointF& mode = view->Service->Host().EndpointF();
  // The view-mode request: highlighted set-up view (first flag) or the marker view.
  mode.First = first;
  ServiceRequestOutcome outcome;
  co_yield LocalServiceEndpoint::SendJsonB(&mode, outcome);
  // The request's outcome does not matter: the view follows the flags either way.
  if (first) {
    TransformUtil::Hide(view->Markers);
    view->Outline->SetColors(kWhite, kWhite);
  } else {
    TransformUtil::Show(view->Markers);
    view->Markers->SetDisplayMode(IMarkerSpawner::kSecondLook);
    const engine::Color colour = second ? kGreen : kRed;
    view->Outline->SetColors(colour, colour);
  }
}

void ReportAlignFailure() {
  MessageQueue::Post(ViewTexts::kAlignFailedNotice, MessageKind::Error);
  engine::Debug::LogError(ViewTexts::kAlignFailedLog);
}

engine::IEnumerator AlignRoutine(engine::Ref<AreaSetupViewController> view, AreaSetupViewController::Alignment alignment,
                                 std::function<void(bool)> onDone) {
  ServiceHost& host = view->Service->Host();
  const engine::Ref<engine::Transform> cloud = view->PointCloud->transform();
  TransformEndpoint request;
  ServicePoseMath::MatrixFromValues(
      request, engine::Matrix4x4::TRS(cloud->localPosition(), cloud->localRotation(), engine::Vector3(1.0f, 1.0f, 1.0f)));
  ServiceRequestOutcome outcome;
  co_yield LocalServiceEndpoint::SendJsonB(&request, outcome);
  bool linkOk = outcome.IsSuccess();
  bool result = false;
  if (linkOk) {
    // The service now holds the alignment, so the cloud is shown unmoved again.
    cloud->SetLocalPosition(engine::Vector3(0.0f, 0.0f, 0.0f));
    cloud->SetLocalRotation(engine::Quaternion::identity);
    ServiceRequestOutcome readBack;
    co_yield LocalServiceEndpoint::SendGet(&host.Transform(), readBack);
    linkOk = readBack.IsSuccess();
    if (linkOk) {
      AreaEndpoint& area = host.Area();
      area.Corners.clear();
      for (const engine::Vector2& corner : alignment.Corners) area.Corners.push_back({corner.x, corner.y});
      // The service keeps the value before the outline width as a whole number.
      area.Number = static_cast<int>(std::nearbyint(alignment.AreaValues.x));
      area.Size = alignment.AreaValues.y;
      area.Values = {alignment.Centre.x, alignment.Centre.y};
      ServiceRequestOutcome upload;
      co_yield LocalServiceEndpoint::SendJsonB(&area, upload);
      if (upload.IsSuccess()) {
        view->Markers->transform()->SetPosition(engine::Vector3(0.0f, 0.0f, alignment.Centre.y));
        result = true;
      }
    }
  }
  if (!result) ReportAlignFailure();
  if (onDone) onDone(result);
  // Only a lost link to the service sends the user back to the connection page.
  if (!linkOk) PageTracker::ShowSubPage(1);
}

}  // namespace

engine::IEnumerator AreaSetupViewController::CreateModeRoutine(const ViewFlags& flags) {
  return ModeRoutine(SelfAs<AreaSetupViewController>(), flags);
}

engine::IEnumerator AreaSetupViewController::CreateAlignRoutine(engine::Ref<AreaSetupViewController> view,
                                                                Alignment alignment, std::function<void(bool)> onDone) {
  return AlignRoutine(std::move(view), alignment, std::move(onDone));
}

}  // namespace appweave
