/*
 * Opens workspaces, keeps the signed-in account current and supplies the version texts. At
 * start-up a workspace is looked for in the recent folder, then in the default one, and is created
 * if neither loads; the remembered selection is applied once it is current. Account refreshes run
 * as coroutines on the client's host: each updates AppState::Account, then completes an
 * AsyncResult that the refresh loop waits on before it times the next round.
 */
#include "app/core/AppStartup.h"

#include <filesystem>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/Guid.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/JsonStore.h"
#include "app/core/PageTracker.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/SceneManager.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// The error_code overload reports a failed file-system query as false instead of throwing, so a
// folder that cannot be queried counts as having no index.
bool IndexExists(const std::string& folder) {
  std::error_code ec;
  return fs::exists(JsonStore::IndexPath(folder), ec);
}

// Both pointers are taken by value, so the coroutine's own copies keep the client and the result
// alive across the yield.
engine::IEnumerator ReadyCheckRoutine(std::shared_ptr<IWebApiClient> client, std::shared_ptr<AsyncResult<bool>> done) {
  const auto request = client->FetchAccount();
  co_yield request;
  const AccountRecordPtr record = request->Value();
  if (record) {
    AppState::Account = record;
  } else if (!client->HasStoredSignIn()) {
    AppState::Account.reset();
  }
  // Set last, so whoever resumes on the completion already finds AppState::Account updated.
  done->SetResult(record != nullptr);
}

}  // namespace

void AppState::LoadOrCreateWorkspace() {
  if (CurrentWorkspace) return;
  std::shared_ptr<Workspace> ws;
  const auto& recent = Workspace::RecentFolders();
  if (recent.HasKey()) {
    std::vector<std::string> folders;
    try {
      folders = recent.Get();
    } catch (const engine::ArgumentException& e) {
      // A recent list that cannot be read is logged and treated as empty, so start-up goes on with
      // the default folder.
      engine::Debug::LogException(e);
    }
    // Only the last entry is tried. If it does not load, the default folder comes next, not an
    // older entry.
    if (!folders.empty()) ws = Workspace::Load(folders.back());
  }
  if (!ws) ws = Workspace::Load(Workspace::DefaultFolder());
  if (!ws) {
    // A default folder whose index cannot be read is left as it is; a new folder is started.
    const std::string defaultFolder = Workspace::DefaultFolder();
    // Load has already failed for the default folder, so an index found there belongs to data that
    // Create must not be pointed at. The GUID gives the replacement folder its own name.
    const std::string folder = IndexExists(defaultFolder)
                                   ? engine::Application::persistentDataPath() + "/" +
                                         std::string(CoreTexts::kFallbackWorkspacePrefix) + Guid::NewText()
                                   : defaultFolder;
    ws = Workspace::Create(folder);
    if (folder != defaultFolder) MessageQueue::Post(CoreTexts::kNewDataFolderStarted, MessageKind::Error);
  }
  CurrentWorkspace = ws;
  // Must follow the assignment above, because RestoreSelection works on CurrentWorkspace and
  // returns at once when it is null.
  RestoreSelection();
}

void AppState::RestoreSelection() {
  AppSettings& settings = *Settings;
  const std::shared_ptr<Workspace> ws = CurrentWorkspace;
  if (!ws) return;
  if (!settings.SelectedItemIdA.empty()) {
    if (const auto item = RecordSelection::FindById(ws->TakeDetailsList, settings.SelectedItemIdA)) {
      RecordSelection::SelectOnly(ws->TakeDetailsList, item);
      // Playback is switched off only when the remembered take was found; an empty or unknown id
      // leaves both the lists and this flag alone.
      settings.PlaybackActive = false;
    }
  }
  if (!settings.SelectedItemIdB.empty()) {
    if (const auto item = RecordSelection::FindById(ws->Avatars, settings.SelectedItemIdB)) {
      RecordSelection::SelectOnly(ws->Avatars, item);
    }
  }
}

// Loads or creates the workspace now but makes it current only when the scene active at this
// moment is unloaded, so that scene keeps the old workspace to its end. An index that exists but
// does not load throws before anything is registered.
void Workspace::OpenForActiveScene(const std::string& folder) {
  std::shared_ptr<Workspace> ws = Load(folder);
  if (!ws) {
    if (IndexExists(folder)) throw InvalidDataError(std::string(CoreTexts::kWorkspaceUnreadable) + folder);
    ws = Create(folder);
  }
  const engine::LoadedScene scene = engine::SceneManager::GetActiveScene();
  // The handler needs its own registration id to remove itself, but the id is known only after
  // AddSceneUnloaded returns. The shared int lets the lambda read it later.
  auto id = std::make_shared<int>(0);
  *id = engine::SceneManager::AddSceneUnloaded([scene, ws, id](const engine::LoadedScene& unloaded) {
    if (!(unloaded == scene)) return;
    engine::SceneManager::RemoveSceneUnloaded(*id);
    AppState::CurrentWorkspace = ws;
    AppState::RestoreSelection();
  });
  try {
    PageTracker::ReportActiveScene();
  } catch (...) {
    // Without this removal, a later unload of the scene would still switch the workspace although
    // the caller was told of a failure.
    engine::SceneManager::RemoveSceneUnloaded(*id);
    throw;
  }
}

namespace AppBootstrap {

std::shared_ptr<AsyncResult<bool>> StartReadyCheck(std::shared_ptr<IWebApiClient> client) {
  auto done = std::make_shared<AsyncResult<bool>>();
  // Fetched before the next statement moves client away.
  const engine::Ref<engine::MonoBehaviour> host = client->Host();
  host->StartCoroutine(ReadyCheckRoutine(std::move(client), done));
  return done;
}

engine::IEnumerator RunReadyCheckLoop(std::shared_ptr<IWebApiClient> client) {
  for (;;) {
    const auto completion = StartReadyCheck(client);
    co_yield completion;
    const int wait = completion->Value() ? kRefreshAfterAccountSeconds : kRefreshAfterFailureSeconds;
    // The wait counts from the completion, not from the request. After a failure at 100 s the next
    // refresh starts once the clock has passed 400 s.
    const float start = engine::Time::realtimeSinceStartup();
    const engine::WaitUntil elapsed{[start, wait] {
      return engine::Time::realtimeSinceStartup() > start + static_cast<float>(wait);
    }};
    co_yield elapsed;
  }
}

}  // namespace AppBootstrap

namespace WebAccount {

void SignOut(IWebApiClient& client) {
  // Goes first: with no stored sign-in left, a later refresh that returns no record clears the
  // account instead of keeping it.
  client.DeleteStoredSignIn();
  PageTracker::SetPage(std::string(CoreTexts::kPageSignIn));
  AppState::Account.reset();
  Telemetry::ClearUser();
}

}  // namespace WebAccount

namespace RuntimeInfo {

std::string GetAppVersion() { return engine::Application::version(); }

std::string GetVersionLabel(bool debugBuild) {
  if (debugBuild) return std::string(CoreTexts::kDebugBuildMarker) + engine::Application::version();
  return engine::Application::version();
}

}  // namespace RuntimeInfo

}  // namespace appweave
