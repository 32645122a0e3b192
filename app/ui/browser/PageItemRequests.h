// `PageItemRequests`: how the browser pages serve the item requests of an avatar import and of
// putting an avatar into the scene when no studio panel installs its own. Every model is
// accepted as the loader made it; a file that fails to load is shown in the message area with its
// name and the loader's reason, and a batch ends with how many of its files failed. An avatar
// put into the scene keeps its bone names: the routine saves and binds the live character with
// it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/browser/StudioItemRequests.h"

namespace appweave::browser {

class PageItemRequests final : public IStudioItemRequests {
 public:
  std::shared_ptr<AvatarAddDialog> MakeNamedItemFilter(std::function<void()> retry) override;
  ItemBatchRequest MakeItemRequest(int count, std::function<void()> retry, engine::IEnumerator refresh) override;
  std::shared_ptr<IEntryEditor> MakeItemFilter() override;

  // The message of a file that did not load: "Could not import <file name>: <reason>." (no
  // reason: "Could not import <file name>.").
  static std::string FailureText(const std::string& path, const std::optional<std::string>& reason);
};

// The installed studio item requests, else the pages' own (one for the process).
std::shared_ptr<IStudioItemRequests> CurrentItemRequests();

}  // namespace appweave::browser
