#include "app/ui/browser/PageItemRequests.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/foundation/TextUtil.h"
#include "app/ui/browser/AvatarLoadSteps.h"
#include "app/ui/browser/BrowserTexts.h"

namespace appweave::browser {

namespace {

// Shows every failed file of the callbacks; counts them into failures when given.
void ShowFailures(AvatarAddDialog& callbacks, std::shared_ptr<int> failures) {
  callbacks.ShowFailure = [failures = std::move(failures)](const std::string& path,
                                                           const std::optional<std::string>& detail) {
    MessageQueue::Post(PageItemRequests::FailureText(path, detail), MessageKind::Error);
    if (failures) ++*failures;
    return engine::YieldItem(nullptr);
  };
}

engine::IEnumerator EndBatch(int count, std::shared_ptr<int> failures, engine::IEnumerator refresh) {
  // The batch's files have all been through their loads when a sequence reaches this step.
  if (*failures > 0) {
    char text[128];
    std::snprintf(text, sizeof text, BrowserTexts::kBatchFailedFormat.data(), *failures, count);
    MessageQueue::Post(text, MessageKind::Warning);
  }
  co_yield std::move(refresh);
}

// The avatar goes into the scene as it was imported: nothing to edit, always accepted.
class AcceptAsItIs final : public IEntryEditor {
 public:
  engine::YieldItem Edit(std::shared_ptr<AvatarDescriptorRecord>) override { return engine::YieldItem(nullptr); }
  bool Accepted() const override { return true; }
};

}  // namespace

std::string PageItemRequests::FailureText(const std::string& path, const std::optional<std::string>& reason) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::string text = std::string(BrowserTexts::kImportFailedPrefix) + TextUtil::Wrap(name);
  if (reason && !reason->empty()) text += std::string(BrowserTexts::kImportFailedReason) + *reason;
  return text + ".";
}

std::shared_ptr<AvatarAddDialog> PageItemRequests::MakeNamedItemFilter(std::function<void()>) {
  std::shared_ptr<AvatarAddDialog> callbacks = AvatarLoadSteps::PlainCallbacks();
  ShowFailures(*callbacks, nullptr);
  return callbacks;
}

ItemBatchRequest PageItemRequests::MakeItemRequest(int count, std::function<void()>, engine::IEnumerator refresh) {
  std::shared_ptr<AvatarAddDialog> callbacks = AvatarLoadSteps::PlainCallbacks();
  auto failures = std::make_shared<int>(0);
  ShowFailures(*callbacks, failures);
  return {std::move(callbacks), EndBatch(count, failures, std::move(refresh))};
}

std::shared_ptr<IEntryEditor> PageItemRequests::MakeItemFilter() { return std::make_shared<AcceptAsItIs>(); }

std::shared_ptr<IStudioItemRequests> CurrentItemRequests() {
  if (std::shared_ptr<IStudioItemRequests> installed = StudioItemRequestsSeam::Current()) return installed;
  static const std::shared_ptr<IStudioItemRequests> pages = std::make_shared<PageItemRequests>();
  return pages;
}

}  // namespace appweave::browser
