// `PageItemRequests`: how the browser pages serve the item requests of an avatar import and of
// putting an avatar into the scene when no studio panel installs its own. Every model is
// accepted as the loader made it; a file that fails to load is shown in the message area with its
// name and the loader's reason, and a batch ends with how many of its files failed. Where the
// page can ask, a refused single file, and a batch with refused files once its last file is
// through, ask whether to try again: "Try again" runs the request's retry (the import opens
// again), "Close" leaves it. An avatar put into the scene keeps its bone names: the routine saves
// and binds the live character with it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/ui/browser/StudioItemRequests.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/seams/DialogPanel.h"

namespace appweave::browser {

class PageItemRequests final : public IStudioItemRequests {
 public:
  // Shows a question (title, text, the retry button, the close button) and ends when it is
  // closed; the chosen button is then marked pressed.
  using Asker = std::function<engine::IEnumerator(std::string title, std::string text,
                                                  std::shared_ptr<ui::DialogButton> retry,
                                                  std::shared_ptr<ui::DialogButton> close)>;

  PageItemRequests() = default;
  // Without an asker nothing is asked: the refusals only show in the message area.
  explicit PageItemRequests(Asker ask) : ask_(std::move(ask)) {}

  std::shared_ptr<AvatarAddDialog> MakeNamedItemFilter(std::function<void()> retry) override;
  ItemBatchRequest MakeItemRequest(int count, std::function<void()> retry, engine::IEnumerator refresh) override;
  std::shared_ptr<IEntryEditor> MakeItemFilter() override;

  // The message of a file that did not load: "Could not import <file name>: <reason>." (no
  // reason: "Could not import <file name>.").
  static std::string FailureText(const std::string& path, const std::optional<std::string>& reason);

 private:
  Asker ask_;
};

// The installed studio item requests, else the pages' own (one for the process), which ask
// nothing.
std::shared_ptr<IStudioItemRequests> CurrentItemRequests();
// The installed studio item requests, else the pages' own asking through the dialog on page's
// object (the menu bar's, which the page flow shows the content for, so its buttons take the
// click); without a dialog there nothing is asked.
std::shared_ptr<IStudioItemRequests> CurrentItemRequests(ui::UiPagePanel& page);

}  // namespace appweave::browser
