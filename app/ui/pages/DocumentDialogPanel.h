// `DocumentDialogPanel`: the application's one question-and-answer dialog, an element of the UI
// document of the page's object (title, text, up to three buttons). A caller describes each
// button by a DialogButton record, runs MessageRoutine or ChoiceRoutine and, once it has ended,
// reads Pressed of its records.
//
// One dialog element serves every request, so a new request takes the dialog over: the request
// still waiting ends at once with none of its records pressed (and a log line naming it), and a
// click marks exactly one record, the newest request's. A missing dialog part is an
// engine::NullReferenceException naming it; it ends the routine that looked it up. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

// Selects the style classes of a dialog button (DialogButton::Style holds its value).
enum class DialogButtonStyle : std::int32_t { Normal = 0, Alternate = 1, Accent = 2 };

class DocumentDialogPanel final : public DialogPanel {
 public:
  using ButtonPtr = std::shared_ptr<DialogButton>;

  // Unstarted routine: fills and shows the dialog over page, waits until the page content shows,
  // then for the page message's fade-out (or one frame), then for a click; hides the dialog.
  engine::IEnumerator MessageRoutine(UiPagePanel& page, std::string title, std::string text, ButtonPtr first,
                                     ButtonPtr second, ButtonPtr third);
  // As MessageRoutine over the UiPagePanel of this object, without the frame's wait when no page
  // message shows.
  engine::IEnumerator ChoiceRoutine(std::string title, std::string text, ButtonPtr first, ButtonPtr second,
                                    ButtonPtr third);
  // Unstarted routine: fills the dialog (a null first record is replaced by the default button,
  // null second and third hide theirs), waits for a click and marks the clicked record.
  engine::IEnumerator FillAndWaitRoutine(std::string title, std::string text, ButtonPtr first, ButtonPtr second,
                                         ButtonPtr third);
  // The dialog element under the document root, looked up anew.
  engine::VisualElement& GetDialogElement();

  // The framework's form: body as the text, confirm first, cancel second.
  engine::IEnumerator MessageRoutine(UiPagePanel& page, std::optional<std::string> body, std::string title,
                                     std::shared_ptr<DialogButton> confirm,
                                     std::shared_ptr<DialogButton> cancel) override;

  // One request's wait: its choice, and whether a newer request replaced it.
  struct Request {
    std::string Title;
    bool Cancelled = false;
    bool Ended = false;
    std::shared_ptr<AsyncResult<engine::VisualElement*>> Choice;
  };

 protected:
  void Start() override;

 private:
  static engine::IEnumerator ShowAndWait(DocumentDialogPanel* dialog, UiPagePanel* page, bool choiceForm,
                                         std::string title, std::string text, ButtonPtr first, ButtonPtr second,
                                         ButtonPtr third);
  static engine::IEnumerator FillAndWait(DocumentDialogPanel* dialog, std::shared_ptr<Request> request,
                                         std::string text, ButtonPtr first, ButtonPtr second, ButtonPtr third);
  // Ends the waiting request, if any, with nothing pressed.
  void CancelWaiting();

  std::shared_ptr<Request> waiting_;
};

}  // namespace appweave::ui
