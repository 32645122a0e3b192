/*
 * Adapts the application's global state to the interfaces the avatar code works with. Small view
 * classes forward to AppState, the workspace and the take details without copying their data, so
 * callers see later edits. Install puts the service and several callbacks in place and registers
 * the load-time hooks; the callbacks look up their values when called, not when installed.
 */
#include "app/core/AppCoreService.h"

#include "app/core/AppState.h"
#include "app/core/AppVersion.h"
#include "app/core/AvatarServices.h"
#include "app/core/CoreTexts.h"
#include "app/core/Guid.h"
#include "app/core/PostprocessRunner.h"
#include "app/core/RecordedClip.h"
#include "app/core/SceneObjects.h"
#include "app/core/SettingsStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/pose/SolverDebugBehaviour.h"
#include "app/solver_gen2/seams/SwapPairSetting.h"
#include "app/tracking/HandInputController.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/RuntimeInitializeOnLoad.h"

namespace appweave {

// Goes through AppState::Settings on every call, so it follows a replaced settings object, and it
// needs one to exist by the time a getter runs.
class AppCoreService::SettingsView final : public IAppSettings {
 public:
  float AvatarOpacity() const override { return AppState::Settings->AvatarOpacity; }
  bool MirrorPose() const override { return AppState::Settings->SwapPairs; }
  bool LockRootInPlace() const override { return AppState::Settings->LockRootInPlace; }
};

namespace {

// Shares ownership of the details, so the span and the pointer it hands out stay backed by a live
// object while the view exists. They still follow changes to those details.
class TakeDetailsView final : public ITakeDetails {
 public:
  explicit TakeDetailsView(std::shared_ptr<TakeDetails> details) : details_(std::move(details)) {}
  bool IsSelected() const override { return details_->Selected; }
  std::span<const float> Values() const override { return details_->Values; }
  const IkRigOptions* PreviewRecord() const override { return details_->RigOptions.get(); }

 private:
  std::shared_ptr<TakeDetails> details_;
};

}  // namespace

class AppCoreService::WorkspaceView final : public IWorkspace {
 public:
  explicit WorkspaceView(std::shared_ptr<Workspace> ws) : ws_(std::move(ws)) {}
  std::string RootFolder() const override { return ws_->Root; }
  // Builds new wrappers on each call, so two calls never return the same pointers. Null entries
  // are left out, so a position in this list can differ from the position in the workspace's own
  // list.
  std::vector<std::shared_ptr<ITakeDetails>> TakeDetailsList() const override {
    std::vector<std::shared_ptr<ITakeDetails>> list;
    for (const auto& details : ws_->TakeDetailsList) {
      if (details) list.push_back(std::make_shared<TakeDetailsView>(details));
    }
    return list;
  }
  const std::shared_ptr<Workspace>& Target() const { return ws_; }

 private:
  std::shared_ptr<Workspace> ws_;
};

// One static view is enough because it holds no state of its own.
const IAppSettings& AppCoreService::Settings() const {
  static const SettingsView view;
  return view;
}

// The returned pointer belongs to this service. It stays valid until a later call finds another
// workspace or none, so callers should ask again rather than keep it.
IWorkspace* AppCoreService::CurrentWorkspace() const {
  const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
  if (!ws) {
    workspace_.reset();
    return nullptr;
  }
  // Compares identity, not content: edits inside the same workspace keep the view, and only a
  // different object replaces it.
  if (!workspace_ || workspace_->Target() != ws) workspace_ = std::make_unique<WorkspaceView>(ws);
  return workspace_.get();
}

std::string AppCoreService::ResolveRelative(const IWorkspace& workspace, std::string_view relative) const {
  return StoragePaths::ResolveRelative(workspace.RootFolder(), relative);
}

std::string AppCoreService::NewIdentifier() const { return Guid::NewText(); }

std::shared_ptr<IRecordedClip> AppCoreService::CreateRecordedClip() const { return std::make_shared<RecordedClipView>(std::make_shared<RecordedClip>()); }

void AppCoreService::Install() {
  // Every saved index is stamped with the application version and an index whose version does not
  // read as major.minor.patch is refused at load, so a player that kept the engine's two-part
  // default would write workspaces it cannot open again.
  AppVersion version;
  // A version such as 1.0 fails here and is replaced before any index can be stamped with it.
  if (!AppVersion::TryParse(engine::Application::version(), version)) {
    engine::Debug::LogWarning("Application version '" + engine::Application::version() +
                              "' is not major.minor.patch; using " + std::string(CoreTexts::kStudioVersion));
    engine::Application::SetVersion(std::string(CoreTexts::kStudioVersion));
  }
  AppCoreSeam::Install(std::make_shared<AppCoreService>());
  AvatarServicesSeam::Install(std::make_shared<AvatarServices>());
  // Reads the setting at each call, so switching SwapPairs later takes effect without installing
  // again.
  SwapPairSetting::Install([] { return AppState::Settings->SwapPairs; });
  SolverDebugBehaviour::SetCharacterLookup([] { return SceneObjects::FirstBoundCharacterRig(); });
  using engine::RuntimeInitializeLoadType;
  // Settings load before the scene does, so that scene objects can read them; the runner's
  // bootstrap waits until the scene is there.
  engine::RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::BeforeSceneLoad, "appweave.SettingsStore.Load",
                                            [] { SettingsStore::Load(); });
  engine::RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::AfterSceneLoad,
                                            "appweave.PostprocessRunner.Bootstrap", [] { PostprocessRunner::Bootstrap(); });
}

std::pair<bool, int> AppCoreService::HandInputSource() {
  return {AppState::Settings->PoseModeEnabled, AppState::Settings->PoseMode};
}

// The callback captures nothing, so the controller's watch does not depend on any service instance
// staying alive.
void AppCoreService::ConnectHandInput(HandInputController& controller) {
  controller.StartRoutineOnce([] { return HandInputSource(); });
}

}  // namespace appweave
