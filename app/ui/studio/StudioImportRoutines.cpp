/*
 * Shows the progress and the outcome of an avatar import through the hooks of a
 * StudioImportScreen. Started covers the beginning of a file's load; Refused takes the overlay
 * down, reports the failures and may offer a retry.
 */
#include "app/ui/studio/StudioImportRoutines.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/MainStudioTexts.h"

namespace appweave::StudioImportRoutines {

namespace T = MainStudioTexts;

std::string OverlayText(const std::string& path) {
  return std::string(T::kImportingBefore) + std::filesystem::path(path).filename().string();
}

std::string RefusedTitle(std::size_t refused, std::int32_t count) {
  // The total is never below the refused number: 3 refused with a count of 1 gives 3 of 3, while 2
  // refused with a count of 5 gives 2 of 5. A negative count is treated as 0.
  const std::size_t of = std::max(refused, static_cast<std::size_t>(std::max<std::int32_t>(count, 0)));
  if (of <= 1) return T::kRefusedTitleOne;
  return std::to_string(refused) + T::kRefusedTitleOf + std::to_string(of) + T::kRefusedTitleFiles;
}

engine::IEnumerator Started(std::shared_ptr<const StudioImportScreen> screen, std::string path) {
  if (screen->showOverlay) screen->showOverlay(OverlayText(path));
  // One frame for the overlay to be drawn before the load takes the frame.
  co_yield nullptr;
}

engine::IEnumerator Refused(std::shared_ptr<const StudioImportScreen> screen,
                            std::vector<StudioRoutines::NamePair> pairs, std::int32_t count,
                            std::function<void()> onRetry) {
  if (screen->hideOverlay) screen->hideOverlay();
  if (pairs.empty()) co_return;
  std::string text;
  for (const auto& [path, report] : pairs) {
    const std::string line =
        MainStudioPanel::ImportReportText(path, report.empty() ? std::nullopt : std::optional<std::string>(report));
    MessageQueue::Post(line, MessageKind::Error);
    if (!text.empty()) text += '\n';
    text += line;
  }
  // The messages are already posted here, so a screen that cannot ask still reports every refusal.
  if (!screen->ask) co_return;
  const auto retry = MainStudioPanel::MakeDialogButton(T::kRetryButton, 2);
  const auto close = MainStudioPanel::MakeDialogButton(T::kCloseButton, 1);
  co_yield screen->ask(RefusedTitle(pairs.size(), count), text, retry, close);
  // Read only after the question has ended. Closing it leaves the retry record unpressed, and
  // onRetry does not run.
  if (retry->Pressed && onRetry) onRetry();
}

}  // namespace appweave::StudioImportRoutines
