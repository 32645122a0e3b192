/*
 * Supplies an avatar load's callbacks and gathers the names it brings in. TrackLoaded fills the
 * caller's shared list as outcomes arrive; ReportLoaded reads that list, so it belongs after the
 * loads.
 */
#include "app/ui/browser/AvatarLoadSteps.h"

#include <utility>

#include "app/bridges/MotionFileExporter.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/Workspace.h"

namespace appweave::browser::AvatarLoadSteps {

std::shared_ptr<AvatarAddDialog> PlainCallbacks() {
  auto callbacks = std::make_shared<AvatarAddDialog>();
  // The callbacks answer themselves: held weakly, so they do not keep themselves alive.
  const std::weak_ptr<AvatarAddDialog> weak = callbacks;
  callbacks->AskConfirm = [weak](const std::shared_ptr<AvatarDescriptorRecord>&) {
    if (const auto live = weak.lock()) live->Accepted = true;
    return engine::YieldItem(nullptr);
  };
  return callbacks;
}

std::shared_ptr<AvatarAddDialog> TrackLoaded(std::shared_ptr<AvatarAddDialog> callbacks,
                                             std::shared_ptr<std::vector<std::string>> names) {
  // The previous sink is copied before the assignment replaces it; wrapping twice with one list
  // appends each name twice.
  callbacks->ReportOutcome = [names, previous = callbacks->ReportOutcome](const std::string& outcome) {
    const std::shared_ptr<Workspace>& ws = AppState::CurrentWorkspace;
    // Relies on the added avatar still being last, so success must be reported before another is
    // added.
    if (outcome == CoreTexts::kAddSucceeded && ws && !ws->Avatars.empty() && ws->Avatars.back()) {
      names->push_back(ws->Avatars.back()->Name);
    }
    if (previous) previous(outcome);
  };
  return callbacks;
}

engine::IEnumerator ReportLoaded(std::shared_ptr<std::vector<std::string>> names) {
  // The coroutine's own copy of the pointer keeps the list alive until this runs.
  co_yield MotionFileExporter::CreateRequest(*names);
}

}  // namespace appweave::browser::AvatarLoadSteps
