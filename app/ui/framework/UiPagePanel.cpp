/*
 * Finds the parts of a page's frame, ties the page to the panel's message presenter, and runs the
 * coroutines that show the page content and the busy indicator. SetupPageButtons comes first,
 * because the page flow and the message routines throw while no presenter is bound. StartPageFlow
 * then hides the watched items and opens the content whenever one of them is shown, over a
 * captured backdrop or, during a message, without one. Extra elements have to be registered with
 * WatchInPageFlow before that start, which copies the list.
 */
#include "app/ui/framework/UiPagePanel.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppState.h"
#include "app/foundation/CommonExtensionsGeneric.h"
#include "app/foundation/Errors.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/GradientStripElement.h"
#include "app/ui/framework/PageUiHelpers.h"
#include "app/ui/framework/ProgressPulseElement.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Panel.h"
#include "platform/filebrowser/FileBrowser.h"
#include "platform/scenegizmo/SceneGizmo.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

using ElementList = std::vector<std::weak_ptr<VisualElement>>;

// An element that has been destroyed counts as hidden, so it cannot hold the content open. With no
// elements at all the result is false, and a page flow over an empty list stays at its first wait.
bool AnyShown(const ElementList& elements) {
  for (const auto& weak : elements) {
    const auto element = weak.lock();
    if (element && UiPanelBase::IsShown(*element)) return true;
  }
  return false;
}

// While a page message shows, no pointer, wheel, key or navigation input reaches the frame body:
// neither the elements' callbacks nor their built-in behaviour (typing, clicking).
template <class E>
void BlockWhileMessage(VisualElement& body, const std::weak_ptr<MessagePresenter>& presenterRef) {
  // Registered on the frame body for the trickle-down phase, so it runs before the callbacks of
  // the elements inside. An empty or expired presenter reference lets the event through.
  body.RegisterCallback<E>(
      [presenterRef](E& event) {
        const auto presenter = presenterRef.lock();
        if (presenter && presenter->IsShown()) {
          event.StopImmediatePropagation();
          event.PreventDefault();
        }
      },
      engine::TrickleDown::TrickleDown);
}

// Repeats one cycle: wait for a shown item, prepare the background, fade in, wait until the items
// are all hidden, fade out, hide. The item list is fixed at the start, and page is a raw pointer
// that must stay valid while the routine runs.
engine::IEnumerator PageFlowRoutine(UiPagePanel* page, ElementList footerItems) {
  // Two named waits, made once: a lambda temporary in a co_yield is unsafe with GCC 12.
  const engine::WaitUntil anyShown{[footerItems] { return AnyShown(footerItems); }};
  const engine::WaitUntil noneShown{[footerItems] { return !AnyShown(footerItems); }};
  UiPanelBase::Hide(page->GetPageContent());
  // Items the document starts out showing are hidden as well, or the first wait would pass at once
  // and open the content unasked.
  for (const auto& weak : footerItems) {
    if (const auto item = weak.lock()) UiPanelBase::Hide(*item);
  }
  co_yield anyShown;
  for (;;) {
    VisualElement& content = page->GetPageContent();
    // Read once per opening: a message that appears later in the same cycle does not change the
    // background until the content opens again.
    const bool message = page->GetMessagePresenterState();
    content.EnableInClassList(UiTexts::kContentMessageClass, message);
    if (message) {
      content.style().SetBackgroundImage({});
      content.style().SetKeyword(engine::StyleProperty::BackgroundImage, engine::StyleKeyword::None);
    } else {
      if (!page->backdrop) throw InvalidOperationError("UiPagePanel: the page has no backdrop capture");
      page->backdrop->SourcePanel = content.panel();
      // The capture finishes while the content is still hidden, so the content does not appear in
      // its own backdrop.
      co_yield page->backdrop->CaptureRoutine();
      page->GetPageContent().style().SetBackgroundImage(page->backdrop->texture);
    }
    UiPanelBase::Show(page->GetPageContent());
    co_yield UiPanelBase::FadeInTint(page->GetPageContent());
    co_yield noneShown;
    co_yield UiPanelBase::FadeOutTint(page->GetPageContent());
    UiPanelBase::Hide(page->GetPageContent());
    // An item shown during the fade-out is not lost: the content is still hidden first, then this
    // wait passes and a new opening starts.
    co_yield anyShown;
  }
}

void SpinIndicator(VisualElement& indicator) {
  // One turn a second, whether shown or not.
  const float degrees = std::fmod(engine::Time::time(), 1.0f) * 360.0f;
  // The angle comes from the clock, not from adding steps, so late or missed ticks cause no drift:
  // at 12.25 s the remainder 0.25 gives 90 degrees.
  indicator.style().SetNumber(engine::StyleProperty::Rotate, degrees);
}

// The indicator's drawn parts move only while work is pending: the strip sweeps, and any progress
// bar in the indicator pulses; idle, they rest (and their tickers stop).
void SetIndicatorActive(VisualElement& indicator, VisualElement& animated, bool on) {
  if (auto* strip = dynamic_cast<GradientStripElement*>(&animated)) {
    if (strip->IsAnimating() != on) strip->SetAnimating(on);
  }
  for (ProgressPulseElement* pulse : indicator.Query<ProgressPulseElement>()) pulse->SetBusy(on);
}

engine::IEnumerator BusyIndicatorRoutine(UiPagePanel* page, std::function<std::size_t()> pendingCount) {
  VisualElement* found = page->QueryInFooter();
  if (found == nullptr) {
    throw InvalidDataError("UiPagePanel: no busy indicator named \"" + std::string(UiTexts::kBusyIndicator) +
                           "\" in the page footer");
  }
  const std::weak_ptr<VisualElement> indicatorRef = found->weak_from_this();
  // The same text serves as a name and as a class: the name finds the indicator in the footer, the
  // class finds the part that fades and sweeps.
  VisualElement& animated = ElementQuery::RequireWithClass(*found, UiTexts::kBusyIndicator);
  const std::weak_ptr<VisualElement> animatedRef = animated.weak_from_this();
  // The tick holds a weak reference, since a strong one stored in the indicator's own schedule
  // would keep the indicator alive.
  found->Execute([indicatorRef] {
         if (const auto indicator = indicatorRef.lock()) SpinIndicator(*indicator);
       })
      .Every(UiTexts::kIndicatorSpinMilliseconds);
  // An open desktop file dialog counts as pending work: the page shows it waits for the answer.
  const std::function<std::size_t()> pending = [pendingCount] {
    return pendingCount() + filebrowser::FileBrowser::OpenDesktopDialogs();
  };
  const engine::WaitUntil busy{[pending] { return pending() > 0; }};
  const engine::WaitUntil idle{[pending] { return pending() < 1; }};
  for (;;) {
    // These locks last for the whole cycle, waits included, so the fades work on live elements.
    // Only between cycles is a vanished element noticed, and it ends the routine.
    const auto indicator = indicatorRef.lock();
    const auto part = animatedRef.lock();
    if (!indicator || !part) co_return;
    UiPanelBase::Hide(*indicator);
    SetIndicatorActive(*indicator, *part, false);
    co_yield busy;
    UiPanelBase::Show(*indicator);
    UiPagePanel::ResetInlineStyles(*indicator);
    SetIndicatorActive(*indicator, *part, true);
    co_yield UiPanelBase::FadeInTint(*part);
    co_yield idle;
    // Work that starts during this fade is picked up after the loop has hidden the indicator, when
    // the busy wait passes and shows it again.
    co_yield UiPanelBase::FadeOutTint(*part);
  }
}

engine::IEnumerator YieldOnce(engine::IEnumerator inner) { co_yield inner; }

// While a message shows, this lasts until the presenter's auto-hide routine ends; otherwise it
// waits a single frame. An element destroyed before the start is skipped.
engine::IEnumerator MessageOrFrame(UiPagePanel* page, std::weak_ptr<VisualElement> elementRef) {
  if (const auto element = elementRef.lock()) UiPagePanel::ResetInlineStyles(*element);
  if (page->GetMessagePresenterState()) {
    co_yield page->CreateRoutineA();
  } else {
    co_yield nullptr;
  }
}

}  // namespace

// Constructor and destructor are defined here, where PageUiHelpers is a complete type, as the
// unique_ptr in progressHelper_ needs to delete it.
UiPagePanel::UiPagePanel() = default;
UiPagePanel::~UiPagePanel() = default;

// The visitor returns true to go on, so the search stops at the first element with the frame's
// type name. The result is null when the document has no frame.
VisualElement* UiPagePanel::GetPageControl() {
  VisualElement* control = nullptr;
  GetRootElement(*this).Visit([&control](VisualElement& e) {
    if (e.typeName() == UiTexts::kPageFrameType) control = &e;
    return control == nullptr;
  });
  return control;
}

VisualElement& UiPagePanel::RequirePart(std::string_view partName) {
  auto* control = dynamic_cast<CustomFieldElement*>(GetPageControl());
  if (control == nullptr) {
    throw InvalidDataError("UiPagePanel: the document of \"" + gameObject()->name() + "\" has no page frame (" +
                           std::string(UiTexts::kPageFrameType) + ")");
  }
  // The frame's own record of its parts, never a search by name: an element of the page that
  // shares a part's name must not stand in for the part.
  using PartAccessor = VisualElement* (CustomFieldElement::*)() const;
  // Pairs each part name with the frame's accessor; a part without a row here ends in the "has no
  // part" error below, even if the frame has it.
  static constexpr std::pair<std::string_view, PartAccessor> kParts[] = {
      {UiTexts::kPartFrameBody, &CustomFieldElement::FrameBody},
      {UiTexts::kPartFrameExtra, &CustomFieldElement::FrameExtra},
      {UiTexts::kPartContentColumn, &CustomFieldElement::ContentColumn},
      {UiTexts::kPartContentRow, &CustomFieldElement::ContentRow},
      {UiTexts::kPartPaneArea, &CustomFieldElement::PaneArea},
      {UiTexts::kPartCenterColumn, &CustomFieldElement::CenterColumn},
      {UiTexts::kPartTopBar, &CustomFieldElement::TopBar},
      {UiTexts::kPartTabStrip, &CustomFieldElement::TabStrip},
      {UiTexts::kPartLeftPane, &CustomFieldElement::LeftPane},
      {UiTexts::kPartRightPane, &CustomFieldElement::RightPane},
      {UiTexts::kPartBottomPane, &CustomFieldElement::BottomPane},
      {UiTexts::kPartCenterView, &CustomFieldElement::CenterView},
      {UiTexts::kPartBodySlot, &CustomFieldElement::BodySlot},
      {UiTexts::kPartBodyGroup, &CustomFieldElement::BodyGroup},
      {UiTexts::kPartBodyGroupSlot, &CustomFieldElement::BodyGroupSlot},
      {UiTexts::kPartBodyExtra, &CustomFieldElement::BodyExtra},
      {UiTexts::kPartLeftPaneHandle, &CustomFieldElement::LeftPaneHandle},
      {UiTexts::kPartRightPaneHandle, &CustomFieldElement::RightPaneHandle},
      {UiTexts::kPartBottomPaneHandle, &CustomFieldElement::BottomPaneHandle},
  };
  VisualElement* part = nullptr;
  for (const auto& [name, accessor] : kParts) {
    if (name == partName) part = (control->*accessor)();
  }
  if (part == nullptr) {
    throw InvalidDataError("UiPagePanel: the page frame of \"" + gameObject()->name() + "\" has no part \"" +
                           std::string(partName) + "\"");
  }
  return *part;
}

// The page's header, content and footer are the frame's body slot, body group and body group slot,
// in that order.
VisualElement& UiPagePanel::GetPageHeader() { return RequirePart(UiTexts::kPartBodySlot); }
VisualElement& UiPagePanel::GetPageContent() { return RequirePart(UiTexts::kPartBodyGroup); }
VisualElement& UiPagePanel::GetPageFooter() { return RequirePart(UiTexts::kPartBodyGroupSlot); }

VisualElement* UiPagePanel::QueryInFooter() { return GetPageFooter().Q(UiTexts::kBusyIndicator); }

bool UiPagePanel::IsPageFrameClosed() {
  VisualElement* busy = QueryInFooter();
  // A footer without an indicator counts as not busy. The content stays shown until its fade-out
  // has finished, so a page that is still fading does not count as closed.
  return (busy == nullptr || !IsShown(*busy)) && !IsShown(GetPageContent());
}

MessagePresenter& UiPagePanel::RequirePresenter() const {
  if (!messagePresenter) {
    throw InvalidOperationError("UiPagePanel \"" + gameObject()->name() + "\": no page message presenter is bound");
  }
  return *messagePresenter;
}

bool UiPagePanel::GetMessagePresenterState() const { return RequirePresenter().IsShown(); }

void UiPagePanel::SetupPageButtons() {
  VisualElement& root = GetRootElement(*this);
  if (root.panel() == nullptr) throw InvalidOperationError("UiPagePanel: the document is not on a panel");
  // The host lies outside the page's own document, somewhere in the panel's tree. A page document
  // may carry a stand-in host of its own (to run without a presenter): the one a presenter has
  // made its own wins over it.
  VisualElement* host = &ElementQuery::Require(root.panel()->visualTree(), UiTexts::kPresenterHost);
  // The first host found by name is replaced by the first one that carries user data; when none
  // does, it stays and the presenter is cleared below.
  for (VisualElement* candidate : root.panel()->visualTree().Query<VisualElement>(UiTexts::kPresenterHost)) {
    if (candidate->userData.has_value()) {
      host = candidate;
      break;
    }
  }
  // The pointer form of any_cast gives null on a wrong type instead of throwing, so foreign user
  // data reaches the last branch and its clearer error.
  if (!host->userData.has_value()) {
    messagePresenter.reset();
  } else if (const auto* presenter = std::any_cast<std::shared_ptr<MessagePresenter>>(&host->userData)) {
    messagePresenter = *presenter;
  } else {
    throw InvalidDataError("UiPagePanel: the user data of \"" + std::string(UiTexts::kPresenterHost) +
                           "\" is not a message presenter");
  }
  if (GetPageControl() != nullptr && messagePresenter) messagePresenter->ShowContent(RequirePart(UiTexts::kPartFrameExtra));
  VisualElement& body = RequirePart(UiTexts::kPartFrameBody);
  // The callbacks keep the presenter bound at this moment; a later change of messagePresenter does
  // not reach them. Without a presenter the reference is empty and input is not blocked.
  const std::weak_ptr<MessagePresenter> presenterRef = messagePresenter;
  BlockWhileMessage<engine::PointerDownEvent>(body, presenterRef);
  BlockWhileMessage<engine::PointerUpEvent>(body, presenterRef);
  BlockWhileMessage<engine::ClickEvent>(body, presenterRef);
  BlockWhileMessage<engine::WheelEvent>(body, presenterRef);
  BlockWhileMessage<engine::KeyDownEvent>(body, presenterRef);
  BlockWhileMessage<engine::KeyUpEvent>(body, presenterRef);
  BlockWhileMessage<engine::NavigationMoveEvent>(body, presenterRef);
  BlockWhileMessage<engine::NavigationSubmitEvent>(body, presenterRef);
  BlockWhileMessage<engine::NavigationCancelEvent>(body, presenterRef);
}

void UiPagePanel::ApplyPageLayout() {
  for (VisualElement* overlay : GetRootElement(*this).Query({}, UiTexts::kPageLayoutClass)) {
    overlay->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    for (auto p : {engine::StyleProperty::Left, engine::StyleProperty::Top, engine::StyleProperty::Right,
                   engine::StyleProperty::Bottom}) {
      overlay->style().Clear(p);
    }
  }
}

engine::Coroutine UiPagePanel::StartPageFlow() {
  VisualElement& footer = GetPageFooter();
  ElementList items;
  std::vector<std::string> names;
  for (const auto& child : footer.Children()) {
    items.push_back(child);
    names.push_back(child->name());
  }
  for (const auto& weak : flowItems_) {
    if (const auto item = weak.lock()) {
      items.push_back(item);
      names.push_back(item->name());
    }
  }
  engine::Debug::Log(CommonExtensions::JoinFiltered(names, UiTexts::kPageFlowLogText));
  return StartCoroutine(PageFlowRoutine(this, std::move(items)));
}

void UiPagePanel::WatchInPageFlow(VisualElement& element) { flowItems_.push_back(element.weak_from_this()); }

void UiPagePanel::ResetInlineStyles(VisualElement& element) {
  element.style().Clear(engine::StyleProperty::Bottom);
  element.style().Clear(engine::StyleProperty::Right);
}

// The presenter is required during this call, so a missing one throws to the caller rather than
// inside the running coroutine.
engine::IEnumerator UiPagePanel::CreateRoutineA() { return YieldOnce(RequirePresenter().AutoHideRoutine()); }

engine::IEnumerator UiPagePanel::CreateRoutineB() { return YieldOnce(RequirePresenter().ShowAnimationRoutine()); }

engine::IEnumerator UiPagePanel::CreateRoutineC(VisualElement& element) {
  return MessageOrFrame(this, element.weak_from_this());
}

engine::IEnumerator UiPagePanel::CreateRoutineD(std::function<std::size_t()> pendingCount) {
  return BusyIndicatorRoutine(this, std::move(pendingCount));
}

// Created on first use and then reused. The page owns it, so the reference must not outlive the
// page.
PageUiHelpers& UiPagePanel::GetHandlers() {
  if (!progressHelper_) progressHelper_ = std::make_unique<PageUiHelpers>(*this);
  return *progressHelper_;
}

std::unique_ptr<OrientationGizmoBinding> UiPagePanel::SetupOrientationGizmo(const engine::Ref<engine::Object>& gizmoObject,
                                                                         engine::VisualElement& host,
                                                                         const engine::Ref<IOrbitCamera>& camera,
                                                                         engine::MonoBehaviour& page) {
  const auto object = engine::DynamicRefCast<engine::GameObject>(gizmoObject);
  // A missing piece leads to a warning and a null result, so callers have to expect no binding. An
  // object without a SceneGizmo component counts as missing.
  if (!object || !object->GetComponent<scenegizmo::SceneGizmo>() || !camera || !camera->GetCamera()) {
    engine::Debug::LogWarning("No orientation gizmo in \"" + host.name() + "\": " +
                              (!camera ? std::string("no orbit camera") : std::string("no gizmo object")));
    return nullptr;
  }
  return std::make_unique<OrientationGizmoBinding>(*object, host, camera, page);
}

// Does nothing on a page without a frame, where RequirePart would throw. The flag is read at the
// call, so a later change of it needs another call to take effect.
void UiPagePanel::SelectOwnTab(FrameTab tab) {
  if (auto* control = dynamic_cast<CustomFieldElement*>(GetPageControl())) {
    const bool third = AppState::NavigationFlags.C;
    control->SelectTab(tab, third, third);
  }
}

void UiPagePanel::FitViewCamera(engine::VisualElement& element, const engine::Ref<engine::Camera>& camera) {
  if (camera) FitCameraToElement(element, *camera);
}

}  // namespace appweave::ui
