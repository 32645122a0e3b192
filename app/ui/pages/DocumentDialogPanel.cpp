/*
 * Fills one shared dialog element from button records, shows it over a page and turns a click into
 * a mark on one record. The public routine methods are plain functions that return a coroutine;
 * those that also show the dialog meet in ShowAndWait, which starts FillAndWait as a coroutine of
 * its own and polls it while it deals with the page. Both hold the same Request, whose Cancelled
 * flag tells them that a newer call has taken over. waiting_ names the request that owns the
 * element, and FillAndWait replaces it after CancelWaiting has closed the former one.
 */
#include "app/ui/pages/DocumentDialogPanel.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/ControlSheets.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

using engine::VisualElement;

namespace {

// An empty text counts as blank, since all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which a plain char can hold for
// non-ASCII bytes.
bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

engine::TextElement& RequireText(VisualElement& dialog, std::string_view name) {
  // The cast makes an element of the wrong type null as well, so Require reports it just like a
  // missing one.
  auto* text = dynamic_cast<engine::TextElement*>(dialog.Q(name));
  return static_cast<engine::TextElement&>(UiPanelBase::Require(text, name));
}

// Fills one button from its record, or hides it when there is none.
void FillButton(const std::shared_ptr<DialogButton>& record, engine::TextElement& button) {
  if (!record) {
    UiPanelBase::Hide(button);
    return;
  }
  UiPanelBase::Show(button);
  button.SetText(record->Label);
  // Accent comes on top of Alternate: style 2 switches on both classes, style 1 only the alternate
  // one, style 0 only the normal one.
  const auto style = static_cast<DialogButtonStyle>(record->Style);
  button.EnableInClassList(PageTexts::kDialogNormalClass, style == DialogButtonStyle::Normal);
  button.EnableInClassList(PageTexts::kDialogAlternateClass, style != DialogButtonStyle::Normal);
  button.EnableInClassList(PageTexts::kDialogAccentClass, style == DialogButtonStyle::Accent);
  // Clears the mark of an earlier use, so a record can be passed in again.
  record->Pressed = false;
}

}  // namespace

VisualElement& DocumentDialogPanel::GetDialogElement() {
  return UiPanelBase::Require(UiPanelBase::GetRootElement(*this).Q(PageTexts::kDialog), PageTexts::kDialog);
}

void DocumentDialogPanel::Start() {
  // The dialog's look comes with the dialog element, whatever document holds it.
  engine::ControlSheets::Attach(GetDialogElement(), UiTexts::kDialogControl);
  UiPanelBase::RegisterSharedHandlers(RequireText(GetDialogElement(), PageTexts::kDialogText));
}

void DocumentDialogPanel::CancelWaiting() {
  if (!waiting_ || waiting_->Ended) return;
  // Set before the choice is completed, so the waiting routine finds the flag whenever it resumes.
  waiting_->Cancelled = true;
  // Completing its choice with no element leaves its click callbacks inert: a later click
  // answers only the newer request.
  waiting_->Choice->SetResult(nullptr);
  engine::Debug::Log(std::string(PageTexts::kDialogCancelledLog) + "\"" + waiting_->Title + "\"");
  waiting_.reset();
}

engine::IEnumerator DocumentDialogPanel::FillAndWait(DocumentDialogPanel* dialog, std::shared_ptr<Request> request,
                                                     std::string text, ButtonPtr first, ButtonPtr second,
                                                     ButtonPtr third) {
  // The parts are looked up before CancelWaiting runs, so a missing one throws while the earlier
  // request is still untouched.
  VisualElement& element = dialog->GetDialogElement();
  VisualElement& header = UiPanelBase::Require(element.Q({}, PageTexts::kDialogHeaderClass), PageTexts::kDialogHeaderClass);
  engine::TextElement& titleLabel = RequireText(element, PageTexts::kDialogTitle);
  engine::TextElement& textLabel = RequireText(element, PageTexts::kDialogText);
  engine::TextElement& firstButton = RequireText(element, PageTexts::kDialogButtonFirst);
  engine::TextElement& secondButton = RequireText(element, PageTexts::kDialogButtonSecond);
  engine::TextElement& thirdButton = RequireText(element, PageTexts::kDialogButtonThird);

  dialog->CancelWaiting();
  VisualElement& root = UiPanelBase::GetRootElement(*dialog);
  header.EnableInClassList(PageTexts::kDialogNoTitleClass, IsBlank(request->Title));
  titleLabel.SetText(UiPanelBase::ReplacePlaceholders(root, request->Title));
  textLabel.SetText(UiPanelBase::ReplacePlaceholders(root, text));
  // The default record stays inside this routine, so a caller that passed null gets no mark for a
  // click on the first button.
  if (!first) {
    first = std::make_shared<DialogButton>(
        DialogButton{std::string(PageTexts::kDialogButtonFirst), static_cast<int>(DialogButtonStyle::Normal), false});
  }
  FillButton(first, firstButton);
  FillButton(second, secondButton);
  FillButton(third, thirdButton);

  request->Choice = UiPanelBase::WaitForChoice({&firstButton, &secondButton, &thirdButton});
  dialog->waiting_ = request;
  co_yield request->Choice;
  // Tells CancelWaiting that there is nothing left to cancel here.
  request->Ended = true;
  // A cancelled request must leave at once: waiting_ may already name its successor, and no record
  // is to be marked.
  if (request->Cancelled) co_return;
  if (dialog->waiting_ == request) dialog->waiting_.reset();
  const VisualElement* clicked = request->Choice->Value();
  // The second and third buttons are registered even when hidden, hence the null tests on their
  // records.
  if (clicked == &firstButton) first->Pressed = true;
  if (clicked == &secondButton && second) second->Pressed = true;
  if (clicked == &thirdButton && third) third->Pressed = true;
}

// Leaves showing and hiding the element to its caller. The caller does not get the Request either,
// so a replaced call looks like one that ended with no button pressed.
engine::IEnumerator DocumentDialogPanel::FillAndWaitRoutine(std::string title, std::string text, ButtonPtr first,
                                                            ButtonPtr second, ButtonPtr third) {
  auto request = std::make_shared<Request>();
  request->Title = std::move(title);
  return FillAndWait(this, std::move(request), std::move(text), std::move(first), std::move(second), std::move(third));
}

engine::IEnumerator DocumentDialogPanel::ShowAndWait(DocumentDialogPanel* dialog, UiPagePanel* page, bool choiceForm,
                                                     std::string title, std::string text, ButtonPtr first,
                                                     ButtonPtr second, ButtonPtr third) {
  auto request = std::make_shared<Request>();
  request->Title = std::move(title);
  // Its first step runs now: the dialog is filled and its clicks registered before it shows.
  const engine::Coroutine inner = dialog->StartCoroutine(
      FillAndWait(dialog, request, std::move(text), std::move(first), std::move(second), std::move(third)));
  VisualElement& element = dialog->GetDialogElement();
  UiPagePanel::ResetInlineStyles(element);
  UiPanelBase::Show(element);
  while (!UiPanelBase::IsShown(page->GetPageContent())) co_yield nullptr;
  // The message form runs its page routine in any case, the choice form only while a page message
  // is up. A click during these waits is not lost: the inner routine is already listening, and the
  // loop below then finds it finished.
  if (!choiceForm) {
    co_yield page->CreateRoutineC(dialog->GetDialogElement());
  } else if (page->messagePresenter && page->GetMessagePresenterState()) {
    co_yield page->CreateRoutineA();
  }
  while (!inner.IsFinished()) co_yield nullptr;
  // A replaced request leaves the dialog to the newer one.
  if (!request->Cancelled) UiPanelBase::Hide(dialog->GetDialogElement());
}

engine::IEnumerator DocumentDialogPanel::MessageRoutine(UiPagePanel& page, std::string title, std::string text,
                                                        ButtonPtr first, ButtonPtr second, ButtonPtr third) {
  return ShowAndWait(this, &page, false, std::move(title), std::move(text), std::move(first), std::move(second),
                     std::move(third));
}

engine::IEnumerator DocumentDialogPanel::ChoiceRoutine(std::string title, std::string text, ButtonPtr first,
                                                       ButtonPtr second, ButtonPtr third) {
  UiPagePanel* page = GetComponent<UiPagePanel>().get();
  // This function is not itself a coroutine, so the exception reaches the caller at the call and
  // not when the routine is run.
  if (page == nullptr) throw engine::NullReferenceException("Dialog: no page panel (UiPagePanel) on its object");
  return ShowAndWait(this, page, true, std::move(title), std::move(text), std::move(first), std::move(second),
                     std::move(third));
}

engine::IEnumerator DocumentDialogPanel::MessageRoutine(UiPagePanel& page, std::optional<std::string> body,
                                                        std::string title, std::shared_ptr<DialogButton> confirm,
                                                        std::shared_ptr<DialogButton> cancel) {
  // Title and body change places between the two overloads. The null third record hides the third
  // button, and a missing body becomes an empty text.
  return MessageRoutine(page, std::move(title), body.value_or(std::string()), std::move(confirm), std::move(cancel),
                        nullptr);
}

}  // namespace appweave::ui
