// The capture area page's start-up and page routine: the three viewports follow their elements,
// the selected floor view is marked, a status line shows the stream's frame rate ten times a
// second, the hidden two-way option is bound; once the controller is ready the page is built and
// runs until it is left, then closes and, unless an apply was verified before, plays the
// guided-flow video.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/CaptureAreaPanel.h"
#include "app/ui/browser/SetupStepTabs.h"
#include "app/ui/browser/SetupTexts.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/MessageQueue.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave::browser {
namespace {

namespace T = SetupTexts;

constexpr float kStatusSeconds = 0.1f;

// The camera's aspect follows the element's box, now and on every geometry change.
void FollowElement(const engine::Ref<ViewCamera>& camera, engine::VisualElement& element) {
  const auto apply = [camera](engine::VisualElement& e) {
    const engine::Rect box = e.layout();
    if (camera && box.width > 0.0f && box.height > 0.0f) camera->Aspect = box.width / box.height;
  };
  apply(element);
  // The view shows what its camera draws (a plain camera draws nothing).
  if (camera) camera->ShowIn(element);
  element.RegisterCallback<engine::GeometryChangedEvent>(
      [apply, weak = element.weak_from_this()](engine::GeometryChangedEvent&) {
        if (const auto e = weak.lock()) apply(*e);
      });
}

std::string CurrentViewName() { return AppState::NavigationState.Text; }

engine::IEnumerator PageRoutine(engine::Ref<CaptureAreaPanel> panel) {
  const engine::Ref<AreaSetupViewController> controller = panel->Controller;
  FollowElement(controller->FrontCamera, panel->ViewportA());
  FollowElement(controller->SideCamera, panel->ViewportB());
  FollowElement(controller->OverviewCamera, panel->ViewportC());
  panel->StartCoroutine(ValueWatch::Observe(&CurrentViewName, [panel](const std::string& name) {
    if (panel) panel->ShowViewTab(name);
  }));
  CoroutineUtil::RunRepeating(panel, [panel] { if (panel) panel->RefreshStatus(); }, kStatusSeconds);
  // The busy indicator runs where the page frame's footer has one.
  if (panel->QueryInFooter() != nullptr) panel->StartCoroutine(panel->CreateRoutineD([controller] {
    return controller ? static_cast<std::size_t>(std::max(0, controller->PendingWaits)) : std::size_t{0};
  }));
  auto& option = ui::ElementQuery::Require<engine::RadioButtonGroup>(panel->ViewportArea(), T::kOptionField);
  panel->BindIntField(option, {std::string(T::kOptionChoices[0]), std::string(T::kOptionChoices[1])},
                      [controller](int index) { if (controller && index >= 0) controller->OptionValue = index; },
                      [controller] { return controller && (controller->OptionValue == 0 || controller->OptionValue == 1) ? controller->OptionValue : -1; });
  CaptureAreaPanel::Hide(option);
  const engine::WaitUntil ready{[controller] { return controller && controller->Running; }};
  co_yield ready;

  panel->Build();
  if (auto* frame = dynamic_cast<CustomFieldElement*>(panel->GetPageControl())) frame->SetIndicatorFlags(PaneFlags{true, true, true, false});
  const engine::WaitUntil left{[panel] { return panel && panel->IsPageFrameClosed(); }};
  co_yield left;

  if (panel->messagePresenter) {
    const engine::IEnumerator closing = panel->CreateRoutineA();
    co_yield closing;
  }
  if (panel->GuideDone.Get() || !panel->VideoRoutine) co_return;
  const engine::IEnumerator video = panel->VideoRoutine();
  co_yield video;
}

}  // namespace

void CaptureAreaPanel::OnDocumentReady() {
  SetupPageButtons();
  ApplyPageLayout();
  // The height row says what it holds while the page waits for the service to give its value.
  SliderRowLabel(HeightSlider()).SetText(std::string(T::kHeightLabel));
  SetupStepTabs::Bind(SelfAs<ui::UiPagePanel>());
  StartPageFlow();
  // Binds the page's message area; its routines run on the page.
  ui::MessageQueue messages(*this);
  StartCoroutine(CreatePageRoutine());
}

engine::IEnumerator CaptureAreaPanel::CreatePageRoutine() { return PageRoutine(SelfAs<CaptureAreaPanel>()); }

void CaptureAreaPanel::RefreshStatus() {
  engine::VisualElement& status = ui::ElementQuery::Require(ViewportArea(), T::kStatusElement);
  Show(status);
  const int n = static_cast<int>(Controller->PointCloudTimes.size());
  ui::ElementQuery::Require<engine::Label>(status, {}).SetText(T::Fill(T::kStatusFormat, std::to_string(n)));
  status.EnableInClassList(T::kStatusLowClass, n < T::kLowRateBelow);
}

void CaptureAreaPanel::ShowViewTab(const std::string& viewName) {
  engine::VisualElement& a = ViewportA();
  engine::VisualElement& b = ViewportB();
  a.RemoveFromClassList(T::kSelectedViewClass);
  b.RemoveFromClassList(T::kSelectedViewClass);
  if (viewName == T::kViewNames[0]) {
    a.AddToClassList(T::kSelectedViewClass);
  } else if (viewName == T::kViewNames[1]) {
    b.AddToClassList(T::kSelectedViewClass);
  }
}

}  // namespace appweave::browser
