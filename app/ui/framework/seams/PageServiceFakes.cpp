/*
 * Answers dialog, message, scale and event requests in memory. A dialog records its texts at the
 * call and presses the button chosen in advance a frame later, while a message stays shown until
 * its routine sees unscaled time reach the deadline from ShowMessage. The scale lives in the panel
 * settings of the document on the same object.
 */
#include "app/ui/framework/seams/PageServiceFakes.h"

#include <algorithm>
#include <cmath>

#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave::ui {

namespace {

// Holds the button by shared pointer, so it stays alive across the frame; a null button ends the
// routine with nothing pressed.
engine::IEnumerator PressAfterAFrame(std::shared_ptr<DialogButton> chosen) {
  co_yield nullptr;
  if (chosen) chosen->Pressed = true;
}

engine::IEnumerator WaitUntilPast(FakeMessagePresenter* presenter, float deadline) {
  const engine::WaitUntil past{[deadline] { return engine::Time::unscaledTime() >= deadline; }};
  co_yield past;
  presenter->HideMessage();
}

engine::IEnumerator OneFrame() { co_yield nullptr; }

}  // namespace

engine::IEnumerator FakeDialogPanel::MessageRoutine(UiPagePanel& page, std::optional<std::string> body, std::string title,
                                                    std::shared_ptr<DialogButton> confirm,
                                                    std::shared_ptr<DialogButton> cancel) {
  (void)page;
  // Recorded at the call, before the routine runs; a missing button leaves an empty label.
  Dialogs.push_back({title, body, confirm ? confirm->Label : std::string(), cancel ? cancel->Label : std::string()});
  return PressAfterAFrame(PressConfirm ? confirm : cancel);
}

void FakeFloatingPanel::ShowAtMouse() {
  ++ShowCount;
  if (Popup != nullptr) UiPanelBase::PlacePopupAtMouse(*this, *Popup);
}

// Leaves shown_ alone: only ShowMessage and HideMessage change what IsShown reports.
void FakeMessagePresenter::ShowContent(engine::VisualElement& element) {
  container_->Add(element.shared_from_this());
  UiPanelBase::Show(element);
  UiPanelBase::Show(*container_);
}

// The deadline is copied here, so a later ShowMessage does not move a routine already made.
engine::IEnumerator FakeMessagePresenter::AutoHideRoutine() { return WaitUntilPast(this, deadline_); }

engine::IEnumerator FakeMessagePresenter::ShowAnimationRoutine() { return OneFrame(); }

void FakeMessagePresenter::ShowMessage(float deadlineUnscaledSeconds) {
  shown_ = true;
  deadline_ = deadlineUnscaledSeconds;
}

float FakeUiScaleSetting::Get() const {
  const auto document = GetComponent<engine::UIDocument>();
  return document && document->panelSettings ? document->panelSettings->scale() : 1.0f;
}

void FakeUiScaleSetting::SetAndKeep(std::string_view source, float factor) {
  // In the default rounding mode halves go to even: 1.25 gives 12.5, then 12, so 1.2. Clamping
  // comes after, so 0.25 rounds to 0.2 and ends at 0.5.
  const float rounded = std::nearbyint(factor * 10.0f) / 10.0f;
  const float scale = std::clamp(rounded, kMinScale, kMaxScale);
  const auto document = GetComponent<engine::UIDocument>();
  if (document && document->panelSettings) document->panelSettings->SetScale(scale);
  LastSource = std::string(source);
}

void FakeUiEventHooks::Register(engine::VisualElement& root) {
  ++Registrations;
  // The handlers share the counter instead of capturing this, so they can still count after this
  // object is gone.
  const std::shared_ptr<int> seen = Seen;
  root.RegisterCallback<engine::PointerDownEvent>([seen](engine::PointerDownEvent&) { ++*seen; }, engine::TrickleDown::TrickleDown);
  root.RegisterCallback<engine::PointerUpEvent>([seen](engine::PointerUpEvent&) { ++*seen; }, engine::TrickleDown::TrickleDown);
  root.RegisterCallback<engine::KeyDownEvent>([seen](engine::KeyDownEvent&) { ++*seen; }, engine::TrickleDown::TrickleDown);
  root.RegisterCallback<engine::WheelEvent>([seen](engine::WheelEvent&) { ++*seen; }, engine::TrickleDown::TrickleDown);
}

}  // namespace appweave::ui
