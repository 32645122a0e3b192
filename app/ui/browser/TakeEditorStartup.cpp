// The take editor's start-up: the page frame, the rename editor, the sections in order (list,
// timeline, details), the page flow, the frame's own tab, the page's message area, the stream
// sections and the header's switch, the view camera fitted to the 3D view, the orientation gizmo
// over it, and the page-level watchers: overlays hidden with the header's switch, the
// frame's edges over the same flag, the busy indicator over the controller's pending waits, the
// empty state while no take is selected.
#include "app/core/AppState.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/TakeDetailsSection.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeListSection.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/MessageQueue.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Panel.h"

namespace appweave::browser {

namespace T = TakeEditorTexts;

void TakeEditorPanel::OnDocumentReady() { BuildPage(); }

void TakeEditorPanel::BuildTakeList() { list_ = TakeListSection::Build(*this); }
void TakeEditorPanel::BuildTimeline() { timeline_ = TakeTimeline::Build(*this); }
void TakeEditorPanel::BuildTakeDetails() { details_ = TakeDetailsSection::Build(*this); }

void TakeEditorPanel::BuildPage() {
  if (built_) return;
  built_ = true;
  if (!mainController) throw engine::NullReferenceException("TakeEditorPanel: no review controller");
  if (!AppState::CurrentWorkspace) throw engine::NullReferenceException("TakeEditorPanel: no workspace is open");
  // The message presenter's host comes with the page services' document; a panel without them
  // (a page shown on its own) has no page message to bind.
  engine::VisualElement& root = GetRootElement(*this);
  if (root.panel() != nullptr && root.panel()->visualTree().Q(ui::UiTexts::kPresenterHost) != nullptr) {
    SetupPageButtons();
  }
  ApplyPageLayout();
  // The rename editor lives in the page header; a document without one gets the shared overlay.
  engine::VisualElement& header = GetPageHeader();
  if (header.Q(ui::UiTexts::kEditOverlay) == nullptr) {
    engine::VisualTreeAsset::Load(ui::UiTexts::kEditOverlayDocument)->CloneTree(header);
  }
  scrollLayout = std::make_unique<ui::ScrollLayoutHelper>(*this);
  BuildTakeList();
  BuildTimeline();
  BuildTakeDetails();
  // The page flow shows the content over the page message's backdrop: only with a presenter.
  if (messagePresenter) StartPageFlow();
  SelectOwnTab(FrameTab::Library);
  // The page's own messages (a refused take, a failed copy) show in its message area.
  messages_ = std::make_unique<ui::MessageQueue>(*this);
  BuildStreamSections();
  BuildOverlaySwitch();

  engine::VisualElement& viewport = ui::ElementQuery::Require(root, T::kViewportArea);
  FitViewCamera(viewport, orbitCamera ? orbitCamera->GetCamera() : engine::Ref<engine::Camera>());
  engine::VisualElement* gizmoArea = &ui::ElementQuery::Require(root, T::kGizmoArea);
  gizmo_ = SetupOrientationGizmo(gizmoObject, *gizmoArea, orbitCamera, *this);
  engine::VisualElement* messageArea = &ui::ElementQuery::Require(root, T::kMessageArea);
  StartCoroutine(ValueWatch::Observe([] { return AppState::OverlaysHidden; },
                                     [gizmoArea, messageArea](const bool& hidden) {
                                       SetShown(!hidden, {gizmoArea, messageArea});
                                     }));
  StartIndicatorWatch();
  const engine::Ref<TakeReviewController> controller = mainController;
  StartCoroutine(CreateRoutineD([controller]() -> std::size_t {
    return controller && controller->PendingWaits > 0 ? static_cast<std::size_t>(controller->PendingWaits) : 0;
  }));
  engine::VisualElement* empty = &ui::ElementQuery::Require(viewport, T::kEmptyState);
  StartCoroutine(ValueWatch::Observe([] { return GetSelectedTake() == nullptr; },
                                     [empty](const bool& none) { SetShown(none, *empty); }));
}

}  // namespace appweave::browser
