// `AppCoreService`: the application core as the earlier libraries see it. It implements the rig
// binding's IAppCore seam over AppState (settings, the current workspace, relative paths, new
// identifiers, recorded clips), hands the second-generation rig tables the settings' pair-swap
// switch, the solver debug behaviour its character lookup (the first bound character), the hand
// input controller its (switch, kind) pair, and registers the core's load-time
// hooks (SettingsStore::Load, PostprocessRunner::Bootstrap). The player calls Install once at
// start-up, before any avatar is built. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/avatar/seams/AppCoreSeam.h"

namespace appweave {

class HandInputController;

class AppCoreService final : public IAppCore {
 public:
  const IAppSettings& Settings() const override;
  IWorkspace* CurrentWorkspace() const override;
  std::string ResolveRelative(const IWorkspace& workspace, std::string_view relative) const override;
  std::string NewIdentifier() const override;
  std::shared_ptr<IRecordedClip> CreateRecordedClip() const override;

  // Installs this service in AppCoreSeam, the pair-swap reader of the second-generation tables,
  // and the core's load-time hooks. Safe to call again.
  static void Install();
  // The hand input controller's source pair: (PoseModeEnabled, PoseMode) of the global settings,
  // (false, 1) as created.
  static std::pair<bool, int> HandInputSource();
  // Starts the controller's source watch on HandInputSource.
  static void ConnectHandInput(HandInputController& controller);

 private:
  class SettingsView;
  class WorkspaceView;
  mutable std::unique_ptr<WorkspaceView> workspace_;
};

}  // namespace appweave
