/*
 * Holds the state side of a set-up run: it looks up the elements, switches what is visible, turns
 * clicks into flags and drives request steps. The click handlers start no service work; they set
 * Choice, Cancelled and Leave, which the flow's routine polls. RunStep watches Cancelled as well,
 * so one flag ends both the current request and the flow. FindElements has to run first, as the
 * other methods use the element pointers without a null check.
 */
#include "app/ui/pages/ServiceSetupState.h"

#include <cmath>
#include <exception>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/GuidedFlowPanel.h"
#include "app/ui/pages/GuidedFlowTexts.h"
#include "app/ui/pages/ServiceHostText.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"

namespace appweave::ui {

namespace T = GuidedFlowTexts;
using engine::VisualElement;

void ServiceSetupState::FindElements() {
  VisualElement& section = Panel->GetSection1();
  VisualElement& search = ElementQuery::Require(section, T::kSearchPane);
  VisualElement& confirm = ElementQuery::Require(section, T::kConfirmPane);
  ActionButton = &ElementQuery::Require<engine::Button>(search, T::kLinkButton);
  ErrorPanel = &ElementQuery::Require<engine::Button>(search, T::kServicePageButton);
  StatusLabel = &ElementQuery::Require<engine::Button>(search, T::kHeading);
  ErrorLabel = &ElementQuery::Require<engine::Label>(search, T::kErrorLabel);
  ErrorExtraA = &ElementQuery::Require(search, T::kErrorArea);
  ListHeader = &ElementQuery::Require(search, T::kIntroBlock);
  Spinner = &ElementQuery::Require(search, T::kTestSpinner);
  ListExtra = &ElementQuery::Require(search, T::kEmptyView);
  ServiceList = &ElementQuery::Require(search, T::kListArea);
  ErrorExtraB = &ElementQuery::Require<engine::Button>(search, T::kScanButton);
  // Looked up inside the scan button, which is why the scan empties that button's label while the
  // spinner turns.
  SecondarySpinner = &ElementQuery::Require(*ErrorExtraB, T::kScanSpinner);
  KeepButton = &ElementQuery::Require<engine::Button>(search, T::kKeepButton);
  AcceptButton = &ElementQuery::Require<engine::Button>(confirm, T::kAcceptButton);
  DeclineButton = &ElementQuery::Require<engine::Button>(confirm, T::kDeclineButton);
  ResultLabel = &ElementQuery::Require<engine::Label>(confirm, T::kResultLabel);
  MismatchPanel = &ElementQuery::Require(confirm, T::kMismatchPanel);
  MismatchLabel = &ElementQuery::Require<engine::Label>(*MismatchPanel, T::kMismatchLabel);
  SuccessPanel = &ElementQuery::Require(confirm, T::kSuccessPanel);
}

void ServiceSetupState::ShowServiceList() {
  // Needed for the list to react: OnElementClicked takes entries only at step 0 and the two
  // confirm buttons only at step 1.
  Panel->StepIndex = 0;
  Panel->SlideToStep(Panel->GetSection1());
  StatusLabel->SetText(std::string(WasConfigured ? T::kStatusConfigured : T::kStatusNew));
  UiPanelBase::Show({StatusLabel, ServiceList, ErrorExtraB});
  UiPanelBase::Hide({ErrorExtraA, ErrorPanel});
}

void ServiceSetupState::ShowError(const std::string& message) {
  ErrorLabel->SetText(message);
  UiPanelBase::Show({ErrorExtraA, ErrorLabel, ActionButton, ErrorExtraB});
  // After a failure the user can pick another service, so the list stays as long as it has
  // candidates.
  UiPanelBase::SetShown(!Candidates.empty(), *ServiceList);
  UiPanelBase::Hide({StatusLabel, ListHeader, Spinner});
  GuidedFlowPanel::MarkActiveElement(Panel->StepMarkers, 0);
}

void ServiceSetupState::Finish() {
  // Once a connection is complete, closing must not turn it into a cancelled run.
  if (Done) return;
  // Nothing is stopped directly. The running step and the main loop each see the flag at their
  // next check and wind down in order.
  Cancelled = true;
  Panel->GetBarButton4().SetEnabled(false);
  KeepButton->SetEnabled(false);
  // A step in progress ends only at its next check, so the status tells the user that closing is
  // under way.
  if (Busy) StatusLabel->SetText(std::string(T::kStatusClosing));
}

void ServiceSetupState::FinishAndLeave() {
  // Set outside Finish, which returns early when Done is set; the flow's result is false in that
  // case too.
  Leave = true;
  Finish();
}

void ServiceSetupState::OnCloseClicked() {
  Telemetry::Send(10, 3, {{std::string(T::kKeyElement), std::string(T::kBarButton4)},
                          {std::string(T::kKeyStep), GetStepEventText()}});
  Leave = true;
  Finish();
}

void ServiceSetupState::OnDismissed() {
  Telemetry::Send(10, 3, {{std::string(T::kKeyElement), std::string(T::kKeepEventText)},
                          {std::string(T::kKeyStep), TelemetryValue{}}});
  // Leave stays false, unlike with the close button, so the flow may still end with the configured
  // service in use.
  Finish();
}

void ServiceSetupState::OnElementClicked(VisualElement& element) {
  if (Busy || Cancelled) return;
  // Compared by address, since what matters is which button was clicked. At step 1 a late click on
  // an entry is dropped, and at step 0 one on accept or decline.
  const bool confirmButton = &element == AcceptButton || &element == DeclineButton;
  if (Panel->StepIndex == 1) {
    if (confirmButton) Choice = &element;
  } else if (Panel->StepIndex == 0) {
    if (!confirmButton) Choice = &element;
  }
}

std::string ServiceSetupState::GetStepEventText() const {
  if (Panel->StepIndex == 1) return std::string(UiPanelBase::IsShown(*MismatchPanel) ? T::kStepMismatch : T::kStepSuccess);
  // A scan sets Busy too, so its spinner has to be tested before the general busy case.
  if (UiPanelBase::IsShown(*SecondarySpinner)) return std::string(T::kStepSearching);
  if (Busy) return std::string(T::kStepBusy);
  if (UiPanelBase::IsShown(*ErrorPanel)) return std::string(T::kStepError);
  if (UiPanelBase::IsShown(*ServiceList)) return std::string(T::kStepList);
  if (UiPanelBase::IsShown(*ListExtra)) return std::string(T::kStepEmpty);
  return std::string(T::kStepStart);
}

std::string ServiceSetupState::GetLinkEventText() const {
  // The event carries the kind of link and not the address, which may hold the user's host.
  if (Link == T::kDefaultLink) return std::string(T::kLinkDefault);
  if (Link.ends_with(T::kServicePageSuffix)) return std::string(T::kLinkServicePage);
  return std::string(T::kLinkOther);
}

void ServiceSetupState::OpenLink() {
  Telemetry::Send(3, 2, {{std::string(T::kKeyElement), std::string(T::kLinkEventName)},
                         {std::string(T::kKeyLink), GetLinkEventText()},
                         {std::string(T::kKeyDetail), TelemetryValue{}}});
  engine::Application::OpenURL(Link);
}

void ServiceSetupState::OpenServicePage() {
  Telemetry::Send(3, 2, {{std::string(T::kKeyElement), std::string(T::kLinkEventName)},
                         {std::string(T::kKeyLink), std::string(T::kLinkServicePage)},
                         {std::string(T::kKeyDetail), TelemetryValue{}}});
  // Only as http to a host that is an address or a host name, never a text that changes the URL.
  const std::string address = ServiceHostText::ServicePageAddress(LastHost);
  if (address.empty()) {
    // Called only for its warning line; the empty address has already shown that the host is
    // refused.
    ServiceHostText::CheckOrLog(LastHost, "Service page");
    return;
  }
  engine::Application::OpenURL(address);
}

namespace {
void Spin(VisualElement& element) {
  // The angle follows the clock and not the frame count, so a turn takes one second at any frame
  // rate: at 2.25 s the remainder 0.25 gives 90 degrees.
  element.style().SetNumber(engine::StyleProperty::Rotate, std::fmod(engine::Time::time(), 1.0f) * 360.0f);
}
}  // namespace

void ServiceSetupState::SpinPrimary() { Spin(*Spinner); }
void ServiceSetupState::SpinSecondary() { Spin(*SecondarySpinner); }

namespace {

// The routines RunStep holds, disposed top first whenever the step ends (finished, cancelled,
// failed, stopped or dropped by its owner).
struct RoutineStack {
  std::vector<engine::IEnumerator> Items;
  RoutineStack() = default;
  RoutineStack(const RoutineStack&) = delete;
  RoutineStack& operator=(const RoutineStack&) = delete;
  ~RoutineStack() { Clear(); }
  // Popping from the back disposes a nested routine before the one that waits for it; the vector's
  // own clear promises no such order.
  void Clear() {
    while (!Items.empty()) Items.pop_back();
  }
};

// Runs a routine and those it yields on its own stack, so that a cancel or an exception at any
// depth ends the whole step here. If A yields B, the stack is A, B; when B ends it is popped and A
// continues.
engine::IEnumerator RunStepRoutine(std::shared_ptr<ServiceSetupState> state, engine::IEnumerator routine) {
  state->Failed = false;
  RoutineStack stack;
  stack.Items.push_back(std::move(routine));
  while (!stack.Items.empty() && !state->Cancelled && !state->Failed) {
    engine::IEnumerator top = stack.Items.back();
    bool yielded = false;
    try {
      yielded = top.MoveNext();
    } catch (const std::exception& error) {
      // The exception goes no further: it is logged, and the caller learns of it from Failed,
      // which it must read before the next step resets it.
      state->Failed = true;
      engine::Debug::LogException(error);
    }
    if (!yielded) {
      stack.Items.pop_back();
      continue;
    }
    const engine::YieldItem item = top.Current();
    if (const auto* nested = std::get_if<engine::IEnumerator>(&item.value())) {
      stack.Items.push_back(*nested);
      continue;
    }
    // Anything other than a routine, such as a wait for the next frame, is passed up to whoever
    // runs this step. Cancelled is checked again after it resumes.
    co_yield item;
  }
  stack.Clear();
}

}  // namespace

engine::IEnumerator ServiceSetupState::RunStep(engine::IEnumerator routine) {
  // The routine shares ownership of the state, so the state must already be held by a shared
  // pointer, as SetupFlowRoutine creates it.
  return RunStepRoutine(shared_from_this(), std::move(routine));
}

}  // namespace appweave::ui
