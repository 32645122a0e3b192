/*
 * Puts the studio's question dialog into a panel's tree and runs requests on it as coroutines.
 * AttachTo comes first: it finds the dialog's elements and stores them in a shared Parts record.
 * Ask passes that record to Run, which fills the dialog, waits for a choice and reports it through
 * the Pressed flag of the caller's button records. Requests share one dialog, and the serial
 * number in Parts decides which of them still owns it.
 */
#include "app/ui/studio/StudioDialogPanel.h"

#include <utility>

#include "app/foundation/Errors.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/ControlSheets.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {

namespace {

// Finds a named element of the expected type. A missing element and one of another type both end
// as a null cast, so both raise the same error.
template <class T>
T& Part(engine::VisualElement& dialog, const char* name) {
  T* found = dynamic_cast<T*>(dialog.Q(name));
  if (found == nullptr) throw ArgumentMissingError(std::string("the studio dialog has no part named ") + name);
  return *found;
}

// Prepares one button for a request. The buttons are reused, so each class is switched on or off
// explicitly and a hidden button is shown again.
void Fill(engine::Button& button, const std::shared_ptr<ui::DialogButton>& record) {
  if (record == nullptr) {
    ui::UiPanelBase::Hide(button);
    return;
  }
  // Clears the answer of an earlier request, since the caller may pass the same record twice.
  record->Pressed = false;
  button.SetText(record->Label);
  // Style 2 confirms, 1 is the alternate (cancel) button, 0 a plain one: the pages' classes.
  button.EnableInClassList("dialog__button--normal", record->Style == 0);
  button.EnableInClassList("dialog__button--alternate", record->Style != 0);
  button.EnableInClassList("dialog__button--accent", record->Style == 2);
  ui::UiPanelBase::Show(button);
}

}  // namespace

void StudioDialogPanel::AttachTo(engine::VisualElement& tree) {
  // Attaching again to the same tree keeps the current elements, so a waiting request is not cut
  // off from its buttons.
  if (parts_ != nullptr && tree.Contains(*parts_->dialog)) return;
  LoadUiDocument(kDocument)->CloneTree(tree);
  engine::VisualElement* dialog = tree.Q(kDialog);
  if (dialog == nullptr) throw ArgumentMissingError(std::string("the studio dialog document has no ") + kDialog);
  // The shade, the box and the buttons come with the framework's dialog sheet.
  engine::ControlSheets::Attach(*dialog, ui::UiTexts::kDialogControl);
  auto parts = std::make_shared<Parts>();
  // The record shares ownership of the dialog; the raw pointers below refer to elements inside it
  // and are valid only while they stay there.
  parts->dialog = dialog->shared_from_this();
  parts->title = &Part<engine::TextElement>(*dialog, kTitle);
  parts->text = &Part<engine::TextElement>(*dialog, kText);
  parts->first = &Part<engine::Button>(*dialog, kFirstButton);
  parts->second = &Part<engine::Button>(*dialog, kSecondButton);
  ui::UiPanelBase::Hide(*dialog);
  // Stored only after every part was found, so an exception above leaves the previous attachment
  // in place.
  parts_ = std::move(parts);
}

engine::IEnumerator StudioDialogPanel::Ask(std::string title, std::string text,
                                           std::shared_ptr<ui::DialogButton> first,
                                           std::shared_ptr<ui::DialogButton> second) {
  // Ask is not itself a coroutine, so this is thrown at the call and not when the routine is first
  // stepped.
  if (parts_ == nullptr) throw InvalidOperationError("the studio dialog is not attached to a panel");
  return Run(parts_, std::move(title), std::move(text), std::move(first), std::move(second));
}

engine::IEnumerator StudioDialogPanel::MessageRoutine(ui::UiPagePanel&, std::optional<std::string> body,
                                                      std::string title, std::shared_ptr<ui::DialogButton> confirm,
                                                      std::shared_ptr<ui::DialogButton> cancel) {
  return Ask(std::move(title), body.value_or(std::string()), std::move(confirm), std::move(cancel));
}

bool StudioDialogPanel::IsShowing() const {
  return parts_ != nullptr && ui::UiPanelBase::IsShown(*parts_->dialog);
}

std::string StudioDialogPanel::Title() const { return parts_ != nullptr ? parts_->title->text() : std::string(); }

// Holds Parts by shared pointer and the rest by value, so a suspended request does not depend on
// the panel object or on the caller's arguments still existing.
engine::IEnumerator StudioDialogPanel::Run(std::shared_ptr<Parts> parts, std::string title, std::string text,
                                           std::shared_ptr<ui::DialogButton> first,
                                           std::shared_ptr<ui::DialogButton> second) {
  // Taking the next number claims the dialog. If request 1 is waiting when request 2 starts, it
  // finds 2 instead of 1 at its next step and ends without touching the dialog.
  const int serial = ++parts->serial;
  // A question needs at least one button to end it. The caller holds no reference to this
  // substitute, so its Pressed flag is never reported.
  if (first == nullptr) first = std::make_shared<ui::DialogButton>(ui::DialogButton{"OK", 2, false});
  parts->title->SetText(title);
  parts->text->SetText(text);
  Fill(*parts->first, first);
  Fill(*parts->second, second);
  ui::UiPanelBase::Show(*parts->dialog);
  const auto choice = second != nullptr ? ui::UiPanelBase::WaitForChoice({parts->first, parts->second})
                                        : ui::UiPanelBase::WaitForChoice({parts->first});
  while (!choice->IsDone()) {
    if (parts->serial != serial) co_return;  // a newer request took the dialog over
    co_yield nullptr;
  }
  // Checked again because the loop can also end on a finished choice after a newer request has
  // started; going on would mark the old record and hide the newer request's dialog.
  if (parts->serial != serial) co_return;
  if (choice->Value() == parts->first) first->Pressed = true;
  if (choice->Value() == parts->second && second != nullptr) second->Pressed = true;
  ui::UiPanelBase::Hide(*parts->dialog);
}

}  // namespace appweave
