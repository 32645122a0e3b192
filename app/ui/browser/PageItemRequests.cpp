/*
 * Supplies the callbacks and the closing sequence through which avatar imports show failed files
 * and offer another try. Each failure is posted as an error; a single file may then ask at once,
 * while a batch only counts it in a counter shared with EndBatch, which sums up after the refresh.
 * The question goes through an optional asker, and without one only the messages appear.
 * CurrentItemRequests prefers an installed implementation and otherwise supplies this one, with
 * the page's dialog as asker where there is one.
 */
#include "app/ui/browser/PageItemRequests.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/browser/AvatarLoadSteps.h"
#include "app/ui/browser/BrowserTexts.h"
#include "platform/engine/ui/RichText.h"

namespace appweave::browser {

namespace {

// Asks whether to try again; a press of the retry button runs retry once the question closed.
engine::IEnumerator AskRetry(PageItemRequests::Asker ask, std::string title, std::string text,
                             std::function<void()> retry) {
  // The buttons are shared with the dialog, so the pressed mark it sets can still be read here
  // after the question has closed.
  auto again = std::make_shared<ui::DialogButton>(ui::DialogButton{std::string(BrowserTexts::kRetryButton), 2, false});
  auto close = std::make_shared<ui::DialogButton>(ui::DialogButton{std::string(BrowserTexts::kCloseButton), 1, false});
  co_yield ask(std::move(title), std::move(text), again, close);
  if (again->Pressed && retry) retry();
}

// Shows every failed file of the callbacks; counts them into failures when given. A single file
// (no count) asks at once whether to try again.
void ShowFailures(AvatarAddDialog& callbacks, std::shared_ptr<int> failures, const PageItemRequests::Asker& ask,
                  std::function<void()> retry) {
  // Replaces the handler in the callbacks. A given counter selects the batch behaviour, a null one
  // the single-file behaviour.
  callbacks.ShowFailure = [failures = std::move(failures), ask, retry = std::move(retry)](
                              const std::string& path, const std::optional<std::string>& detail) {
    const std::string text = PageItemRequests::FailureText(path, detail);
    MessageQueue::Post(text, MessageKind::Error);
    if (failures) {
      // The counter is shared with EndBatch, so the increment is visible there; no question is
      // asked here, and the batch goes on to its next file.
      ++*failures;
      return engine::YieldItem(nullptr);
    }
    if (!ask || !retry) return engine::YieldItem(nullptr);
    // The retry is copied, not moved, so the handler still has it if it is called again.
    return engine::YieldItem(AskRetry(ask, std::string(BrowserTexts::kRefusedOneTitle), text, retry));
  };
}

// Must run after the batch's loads, because the counter is read only once the refresh is through.
// With 2 failures out of 5 files it posts one warning made from 2 and 5 and uses the same text as
// the question's title; with none it ends silently.
engine::IEnumerator EndBatch(int count, std::shared_ptr<int> failures, engine::IEnumerator refresh,
                             PageItemRequests::Asker ask, std::function<void()> retry) {
  // The batch's files have all been through their loads when a sequence reaches this step.
  co_yield std::move(refresh);
  if (*failures == 0) co_return;
  char text[128];
  std::snprintf(text, sizeof text, BrowserTexts::kBatchFailedFormat.data(), *failures, count);
  MessageQueue::Post(text, MessageKind::Warning);
  if (ask && retry) co_yield AskRetry(ask, text, std::string(BrowserTexts::kBatchRetryText), std::move(retry));
}

// The avatar goes into the scene as it was imported: nothing to edit, always accepted.
class AcceptAsItIs final : public IEntryEditor {
 public:
  // Yields nothing to wait for and leaves the record untouched, so the caller goes straight on to
  // Accepted.
  engine::YieldItem Edit(std::shared_ptr<AvatarDescriptorRecord>) override { return engine::YieldItem(nullptr); }
  bool Accepted() const override { return true; }
};

}  // namespace

std::string PageItemRequests::FailureText(const std::string& path, const std::optional<std::string>& reason) {
  // Only the last part of the path is shown: "models/hat.vrm" appears as "hat.vrm".
  const std::string name = std::filesystem::path(path).filename().string();
  std::string text = std::string(BrowserTexts::kImportFailedPrefix) + TextUtil::Wrap(name);
  // The reason is escaped so that markup characters in it show as text; a missing and an empty
  // reason are treated alike.
  if (reason && !reason->empty()) text += std::string(BrowserTexts::kImportFailedReason) + engine::RichText::Escape(*reason);
  return text + ".";
}

std::shared_ptr<AvatarAddDialog> PageItemRequests::MakeNamedItemFilter(std::function<void()> retry) {
  std::shared_ptr<AvatarAddDialog> callbacks = AvatarLoadSteps::PlainCallbacks();
  ShowFailures(*callbacks, nullptr, ask_, std::move(retry));
  return callbacks;
}

// The callbacks and the end sequence returned here belong together through one failure counter,
// made new for each request. The retry goes to the end sequence only, so a batch asks once and not
// per file.
ItemBatchRequest PageItemRequests::MakeItemRequest(int count, std::function<void()> retry, engine::IEnumerator refresh) {
  std::shared_ptr<AvatarAddDialog> callbacks = AvatarLoadSteps::PlainCallbacks();
  auto failures = std::make_shared<int>(0);
  ShowFailures(*callbacks, failures, ask_, nullptr);
  return {std::move(callbacks), EndBatch(count, failures, std::move(refresh), ask_, std::move(retry))};
}

std::shared_ptr<IEntryEditor> PageItemRequests::MakeItemFilter() { return std::make_shared<AcceptAsItIs>(); }

std::shared_ptr<IStudioItemRequests> CurrentItemRequests() {
  // Looked up on every call, so an implementation installed later takes over from the next request
  // on.
  if (std::shared_ptr<IStudioItemRequests> installed = StudioItemRequestsSeam::Current()) return installed;
  static const std::shared_ptr<IStudioItemRequests> pages = std::make_shared<PageItemRequests>();
  return pages;
}

std::shared_ptr<IStudioItemRequests> CurrentItemRequests(ui::UiPagePanel& page) {
  if (std::shared_ptr<IStudioItemRequests> installed = StudioItemRequestsSeam::Current()) return installed;
  const engine::Ref<ui::DialogPanel> dialog = page.GetComponent<ui::DialogPanel>();
  // Without a dialog the shared instance is used; it has no asker and so only posts messages.
  if (!dialog) return CurrentItemRequests();
  // The question is the page's dialog's; once the page's object is gone nothing is asked.
  const std::weak_ptr<engine::Component> dialogAlive = dialog.shared();
  // Held weakly, so that a request kept by a running import does not keep the page or its dialog
  // alive.
  const std::weak_ptr<engine::Component> pageAlive = page.GetComponent<ui::UiPagePanel>().shared();
  return std::make_shared<PageItemRequests>(
      [dialogAlive, pageAlive](std::string title, std::string text, std::shared_ptr<ui::DialogButton> retry,
                               std::shared_ptr<ui::DialogButton> close) -> engine::IEnumerator {
        const auto asking = std::dynamic_pointer_cast<ui::DialogPanel>(dialogAlive.lock());
        const auto over = std::dynamic_pointer_cast<ui::UiPagePanel>(pageAlive.lock());
        // An empty routine marks no button as pressed, so AskRetry ends without running the retry.
        if (!asking || !over) return engine::IEnumerator();
        // MessageRoutine takes the text before the title, the reverse of the asker's own order.
        return asking->MessageRoutine(*over, std::move(text), std::move(title), std::move(retry), std::move(close));
      });
}

}  // namespace appweave::browser
