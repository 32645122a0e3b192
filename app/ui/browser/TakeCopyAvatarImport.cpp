// The target avatar of a copy imported from a file: the open-file dialog for one model file (its
// answer waited for in a routine, the frame loop going on), its load as a workspace avatar through
// the scene objects' add routine (which leaves the workspace's selection alone), the new avatar
// made the target, and the report of the names that loaded.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bridges/MotionFileExporter.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/ui/browser/AvatarLoadSteps.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/PageItemRequests.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/browser/TakeDetailsSection.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/pages/FileDialogWait.h"
#include "platform/filebrowser/FileBrowser.h"

namespace appweave::browser {

namespace {

namespace T = TakeEditorTexts;

// Runs once, when the sequence reaches it: the avatars added by the load are in the workspace.
engine::IEnumerator SelectImportedStep(std::weak_ptr<TakeDetailsSection> section, std::size_t avatarsBefore) {
  if (const auto live = section.lock()) live->SelectImportedAvatar(avatarsBefore);
  co_return;
}

// Waits for the dialog's answer, then loads the chosen file (the section may be gone by then).
engine::IEnumerator ImportRoutine(std::weak_ptr<TakeDetailsSection> section,
                                  std::shared_ptr<filebrowser::FileDialogAnswer> answer) {
  engine::IEnumerator waiting = ui::FileDialogWait::Until(answer);
  co_yield waiting;
  if (const auto live = section.lock()) live->ImportChosen(answer->Paths());
}

}  // namespace

void TakeDetailsSection::ImportAvatar() {
  ui::UiPanelBase::BlurFocused(ui::UiPanelBase::GetRootElement(*Owner));
  Owner->StartCoroutine(ImportRoutine(weak_from_this(), filebrowser::FileBrowser::OpenFilePanel(
                                                            {std::string(T::kImportDialogTitle), std::string(),
                                                             MainStudioPanel::ImportFilters(), false})));
}

void TakeDetailsSection::ImportChosen(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    Telemetry::Send(UsageEvents::kAvatars, UsageEvents::kImportCancelled,
                    {{std::string(T::kKeyTrigger), std::string(T::kImportAvatarButton)}});
    return;
  }
  const std::size_t avatarsBefore = Holder->Avatars.size();
  auto loadedNames = std::make_shared<std::vector<std::string>>();
  // A failed file offers the import again; the callbacks hold the section weakly.
  const std::weak_ptr<TakeDetailsSection> weak = weak_from_this();
  const std::function<void()> retry = [weak] {
    if (const auto live = weak.lock()) live->ImportAvatar();
  };
  const std::shared_ptr<AvatarAddDialog> callbacks =
      AvatarLoadSteps::TrackLoaded(CurrentItemRequests(*Owner)->MakeNamedItemFilter(retry), loadedNames);
  MotionFileExporter::ReportImport(&paths, std::nullopt);
  std::vector<engine::YieldItem> steps;
  steps.emplace_back(Owner->LoadRoutineFactory
                         ? Owner->LoadRoutineFactory(paths.front(), callbacks)
                         : SceneObjects::CreateLoadRoutine(Owner->mainController, paths.front(), callbacks, false));
  steps.emplace_back(SelectImportedStep(weak, avatarsBefore));
  steps.emplace_back(AvatarLoadSteps::ReportLoaded(std::move(loadedNames)));
  Owner->StartCoroutine(CoroutineUtil::Sequence(std::move(steps)));
}

void TakeDetailsSection::SelectImportedAvatar(std::size_t avatarsBefore) {
  const auto& avatars = Holder->Avatars;
  if (avatars.size() <= avatarsBefore || !avatars.back()) return;
  SetTargetAvatar(avatars.back());
  TargetAvatar->IsNew = false;
}

}  // namespace appweave::browser
