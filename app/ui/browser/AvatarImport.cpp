// The avatar list's import: the open-file dialog for model files (its answer waited for in a
// routine, the frame loop going on), then one load routine per chosen file in dialog order, the rows refreshed (one file) or the studio's batch routine
// (several files), and last the report of the names that loaded.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/bridges/MotionFileExporter.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/Workspace.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/ui/browser/AvatarLoadSteps.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/PageItemRequests.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/FileDialogWait.h"
#include "platform/engine/ui/ListView.h"
#include "platform/filebrowser/FileBrowser.h"

namespace appweave::browser {

namespace {

engine::IEnumerator RefreshRows(engine::ListView* rows) {
  rows->RefreshItems();
  co_return;
}

}  // namespace

void BrowserPages::RetryImport() {
  // The avatars of the failed batch lose their new-entry mark before the dialog opens again.
  if (const std::shared_ptr<Workspace>& ws = AppState::CurrentWorkspace) {
    for (const auto& avatar : ws->Avatars) {
      if (avatar) avatar->IsNew = false;
    }
  }
  ImportAvatars();
}

void BrowserPages::ImportAvatars() {
  BlurFocused(GetRootElement(*this));
  const std::string folder = GetImportFolderPreference().Get();
  StartCoroutine(ImportRoutine(this, filebrowser::FileBrowser::OpenFilePanel(
                                         {std::string(BrowserTexts::kImportDialogTitle), folder,
                                          MainStudioPanel::ImportFilters(), true})));
}

engine::IEnumerator BrowserPages::ImportRoutine(BrowserPages* self, std::shared_ptr<filebrowser::FileDialogAnswer> answer) {
  engine::IEnumerator waiting = ui::FileDialogWait::Until(answer);
  co_yield waiting;
  self->ImportChosen(answer->Paths());
}

void BrowserPages::ImportChosen(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    Telemetry::Send(UsageEvents::kAvatars, UsageEvents::kImportCancelled,
                    {{std::string(BrowserTexts::kKeyTrigger), std::string(BrowserTexts::kImportButton)}});
    return;
  }
  auto loadedNames = std::make_shared<std::vector<std::string>>();
  engine::ListView* rows = &ui::ElementQuery::Require<engine::ListView>(
      ui::ElementQuery::Require(GetRootElement(*this), BrowserTexts::kAvatarPanel), BrowserTexts::kAvatarList);
  const bool singleFile = paths.size() == 1;
  BrowserPages* self = this;
  const std::function<void()> retry = [self] { self->ImportAvatars(); };
  const std::shared_ptr<IStudioItemRequests> studio = CurrentItemRequests(*this);
  ItemBatchRequest batch;
  if (!singleFile) {
    batch = studio->MakeItemRequest(static_cast<int>(paths.size()), [self] { self->RetryImport(); }, RefreshRows(rows));
  }
  MotionFileExporter::ReportImport(&paths, std::nullopt);

  // A successful addition appends the avatar to the workspace: its name is the loaded one. (A
  // batch's callbacks serve every file, so they are wrapped once.)
  if (!singleFile) AvatarLoadSteps::TrackLoaded(batch.Callbacks, loadedNames);
  std::vector<engine::YieldItem> steps;
  for (const std::string& path : paths) {
    const std::shared_ptr<AvatarAddDialog> callbacks =
        singleFile ? AvatarLoadSteps::TrackLoaded(studio->MakeNamedItemFilter(retry), loadedNames) : batch.Callbacks;
    steps.emplace_back(LoadRoutineFactory ? LoadRoutineFactory(path, callbacks)
                                          : SceneObjects::CreateLoadRoutine(Controller, path, callbacks, true));
  }
  steps.emplace_back(singleFile ? RefreshRows(rows) : std::move(batch.Routine));
  steps.emplace_back(AvatarLoadSteps::ReportLoaded(loadedNames));
  StartCoroutine(CoroutineUtil::Sequence(std::move(steps)));
}

}  // namespace appweave::browser
