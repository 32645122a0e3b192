// The main controller's capture-area outline set-up: four edge lines copied from the skeleton
// line view's template, the watcher that redraws them and the leave watch.
#include <memory>
#include <utility>

#include "app/core/AppState.h"
#include "app/core/CaptureAreaOutline.h"
#include "app/core/MainController.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/Errors.h"
#include "app/foundation/NamedColorTable.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/render/LineRenderer.h"

namespace appweave {

// Builds the outline from the area values the service host holds at this moment, then leaves two
// coroutines to work on it: one reacts to the visibility and padding settings, the other is the
// leave watch handed back to the caller. Host, line view and template are checked before anything
// in the scene changes, so a missing one throws without leaving half an outline behind.
engine::Coroutine MainController::SetUpCaptureAreaOutline() {
  auto outline = std::make_shared<CaptureAreaOutline>();
  outline->Controller = SelfAs<MainController>();
  ServiceHost* host = Host();
  if (host == nullptr) throw ArgumentMissingError("SetUpCaptureAreaOutline: the service host is missing");
  const AreaEndpoint& area = host->Area();
  outline->OutlinePoints = ServicePoseMath::ToVector3List(area);
  outline->HalfSize = area.Size;
  outline->Centre = area.Values;
  if (!SkeletonLines) throw ArgumentMissingError("SetUpCaptureAreaOutline: the skeleton line view is missing");
  const engine::Ref<engine::LineRenderer> lineTemplate = SkeletonLines->LineTemplate();
  if (!lineTemplate) throw ArgumentMissingError("SetUpCaptureAreaOutline: the line template is missing");

  // Copies of an inactive template would be inactive too.
  TransformUtil::Show(lineTemplate);
  const engine::Ref<engine::GameObject> container = engine::GameObject::Create(CaptureAreaOutline::kContainerName);
  const engine::Color colour = NamedColorTable::Colors()[CaptureAreaOutline::kEdgeColourIndex];
  for (auto& edge : outline->Edges) {
    // The copies hang under one container, so attaching that to the controller later carries all
    // the edges with it.
    edge = TransformUtil::SpawnCopy(lineTemplate, container->transform(), false);
    edge->SetStartColor(colour);
    edge->SetEndColor(colour);
  }
  container->transform()->SetParent(transform(), false);
  TransformUtil::Hide(lineTemplate);
  outline->ClearRanges();
  // Only a weak reference is kept here; the watcher's closure below holds the outline, so
  // AreaOutline() gives null once its last owner is gone.
  areaOutline_ = outline;

  // The two settings are compared as a pair, so a change to either one triggers an update with
  // both current values.
  StartCoroutine(ValueWatch::Observe(
      [] { return std::pair<bool, float>(CaptureAreaOutline::ShowAreaOutline, AppState::AreaOutlinePadding); },
      [outline](const std::pair<bool, float>& settings) { outline->Update(settings); }));
  return StartCoroutine(CaptureAreaOutline::CreateLeaveWatch(outline));
}

}  // namespace appweave
