/*
 * Runs the application's start-up steps against temporary folders and fake services: finding a
 * workspace, restoring the selection, changing workspace with the scene, refreshing the account
 * and installing the core. The steps work on static state, so each test first sets the workspace,
 * settings or account it needs. Time passes only in the frames a test runs, which lets waits of an
 * hour finish at once.
 */
#include "app/core/AppStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/avatar/seams/AppCoreSeam.h"
#include "app/core/AppCoreService.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/PageTracker.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/solver_gen2/seams/SwapPairSetting.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/RuntimeInitializeOnLoad.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;
using test_support::WriteFile;

class AppStartupTest : public CoreTest {};

TEST_F(AppStartupTest, StartUpOpensTheRecentTheDefaultOrANewWorkspace) {
  // Nothing anywhere: the default folder gets a new workspace, without a message.
  AppState::LoadOrCreateWorkspace();
  ASSERT_NE(AppState::CurrentWorkspace, nullptr);
  EXPECT_EQ(AppState::CurrentWorkspace->Root, Workspace::DefaultFolder());
  EXPECT_TRUE(messages->posted.empty());
  // Kept to compare the object itself: a second call must not reload the same folder into a new
  // workspace.
  const auto first = AppState::CurrentWorkspace;
  AppState::LoadOrCreateWorkspace();  // one is current: nothing changes
  EXPECT_EQ(AppState::CurrentWorkspace, first);

  // A recent folder that cannot be loaded falls back to the default one.
  AppState::CurrentWorkspace.reset();
  // The current workspace had to be dropped first, since the call does nothing while one is set.
  Workspace::RecentFolders().Set({Folder() + "/gone"});
  AppState::LoadOrCreateWorkspace();
  EXPECT_EQ(AppState::CurrentWorkspace->Root, Workspace::DefaultFolder());

  // A default index that cannot be read is left alone: a new folder and one error message.
  AppState::CurrentWorkspace.reset();
  // Without recent folders the choice falls to the default folder, whose index is damaged next.
  Workspace::RecentFolders().Delete();
  WriteFile(JsonStore::IndexPath(Workspace::DefaultFolder()), "damaged");
  AppState::LoadOrCreateWorkspace();
  // Only the beginning of the path is checked; whatever follows the prefix is left open.
  const std::string root = AppState::CurrentWorkspace->Root;
  EXPECT_TRUE(root.starts_with(engine::Application::persistentDataPath() + "/" +
                               std::string(CoreTexts::kFallbackWorkspacePrefix)))
      << root;
  // The damaged index must survive unchanged, so that its content is not lost to a new, empty
  // workspace.
  EXPECT_EQ(ReadFile(JsonStore::IndexPath(Workspace::DefaultFolder())), "damaged");
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
}

TEST_F(AppStartupTest, TheRememberedSelectionIsApplied) {
  auto ws = Workspace::Create(Folder() + "/ws");
  for (int i = 0; i < 3; ++i) ws->TakeDetailsList.push_back(std::make_shared<TakeDetails>());
  ws->TakeDetailsList[0]->Selected = true;
  AppState::CurrentWorkspace = ws;
  AppState::Settings->PlaybackActive = true;
  AppState::Settings->SelectedItemIdA = "";
  AppState::RestoreSelection();
  EXPECT_TRUE(AppState::Settings->PlaybackActive);
  // The remembered id moves the selection from the first take to the third. Clearing the old mark
  // matters as much as setting the new one, and playback is switched off with it.
  AppState::Settings->SelectedItemIdA = ws->TakeDetailsList[2]->Id;
  AppState::RestoreSelection();
  EXPECT_FALSE(ws->TakeDetailsList[0]->Selected);
  EXPECT_TRUE(ws->TakeDetailsList[2]->Selected);
  EXPECT_FALSE(AppState::Settings->PlaybackActive);
}

TEST_F(AppStartupTest, AChosenWorkspaceBecomesCurrentWhenTheActiveSceneUnloads) {
  const auto before = Workspace::Create(Folder() + "/before");
  AppState::CurrentWorkspace = before;
  Workspace::OpenForActiveScene(Folder() + "/chosen");  // no index there: created
  // The call only prepares the change; the old workspace stays current until the active scene
  // unloads.
  EXPECT_EQ(AppState::CurrentWorkspace, before);
  engine::SceneManager::LoadScene("Studio");
  ASSERT_NE(AppState::CurrentWorkspace, nullptr);
  EXPECT_EQ(AppState::CurrentWorkspace->Root, Folder() + "/chosen");
  // The handler removes itself after it has run. If it stayed, a later scene change would apply
  // the same workspace again.
  EXPECT_EQ(engine::SceneManager::SceneUnloadedHandlerCount(), 0);
  // Another scene's unloading does not apply a later call's workspace.
  Workspace::OpenForActiveScene(Folder() + "/third");
  const auto current = AppState::CurrentWorkspace;
  EXPECT_EQ(engine::SceneManager::SceneUnloadedHandlerCount(), 1);

  WriteFile(JsonStore::IndexPath(Folder() + "/bad"), "{");
  // The index is read before anything is registered, so the failure leaves the one handler still
  // waiting for "third" and the current workspace as they were.
  EXPECT_THROW(Workspace::OpenForActiveScene(Folder() + "/bad"), InvalidDataError);
  EXPECT_EQ(engine::SceneManager::SceneUnloadedHandlerCount(), 1);
  EXPECT_EQ(AppState::CurrentWorkspace, current);
}

class FakeAccount final : public IAccountRecord {
 public:
  std::string Name() const override { return "ann"; }
};

// Has no behaviour of its own; it gives the refresh coroutine a component to run on.
class WebHost : public engine::MonoBehaviour {};

// Answers at once with whatever the test has put in answer, where null stands for a failed
// request. The counters show how often the refresh asked and how often the sign-in was deleted.
class FakeClient final : public IWebApiClient {
 public:
  explicit FakeClient(engine::Ref<WebHost> host) : host_(std::move(host)) {}
  engine::Ref<engine::MonoBehaviour> Host() const override { return host_; }
  bool HasStoredSignIn() const override { return signedIn; }
  void DeleteStoredSignIn() override {
    signedIn = false;
    ++deletions;
  }
  std::shared_ptr<AsyncResult<AccountRecordPtr>> FetchAccount() override {
    ++requests;
    return AsyncResult<AccountRecordPtr>::Completed(answer);
  }
  AccountRecordPtr answer;
  bool signedIn = true;
  int requests = 0;
  int deletions = 0;

 private:
  engine::Ref<WebHost> host_;
};

TEST_F(AppStartupTest, TheAccountRefreshKeepsASignedInAccountAndWaitsByItsOutcome) {
  const auto host = engine::GameObject::Create("web")->AddComponent<WebHost>();
  auto client = std::make_shared<FakeClient>(host);
  client->answer = std::make_shared<FakeAccount>();
  host->StartCoroutine(AppBootstrap::RunReadyCheckLoop(client));
  // One-second frames: each step of the refresh takes a frame, the waits take hours and minutes.
  engine::PlayerLoop::RunFrames(3, 1.0);
  ASSERT_NE(AppState::Account, nullptr);
  EXPECT_EQ(client->requests, 1);
  // After an account: the next refresh an hour later. That one fails; the sign-in is kept.
  client->answer = nullptr;
  // 3 + 3595 frames of one second stay just under the hour of 3600. The next ten cross it, with
  // room for the frames the refresh steps take.
  engine::PlayerLoop::RunFrames(3595, 1.0);
  EXPECT_EQ(client->requests, 1);
  engine::PlayerLoop::RunFrames(10, 1.0);
  EXPECT_EQ(client->requests, 2);
  // A failed request alone does not sign the user out; the account stays while a sign-in is
  // stored.
  EXPECT_NE(AppState::Account, nullptr);
  // After a failure: five minutes.
  engine::PlayerLoop::RunFrames(290, 1.0);
  EXPECT_EQ(client->requests, 2);
  // Set before the third request, so that the same failed answer now clears the account.
  client->signedIn = false;
  engine::PlayerLoop::RunFrames(20, 1.0);
  EXPECT_EQ(client->requests, 3);
  EXPECT_EQ(AppState::Account, nullptr);  // no sign-in stored any more

  AppState::Account = std::make_shared<FakeAccount>();
  WebAccount::SignOut(*client);
  EXPECT_EQ(AppState::Account, nullptr);
  EXPECT_EQ(client->deletions, 1);
  // The count covers the whole test, so the telemetry user was cleared once over the refreshes and
  // the sign-out together.
  EXPECT_EQ(telemetry->clearedUsers, 1);
}

TEST_F(AppStartupTest, VersionLabelsAndTheInstalledCore) {
  engine::Application::SetVersion("1.4.2");
  EXPECT_EQ(RuntimeInfo::GetVersionLabel(false), "1.4.2");
  EXPECT_EQ(RuntimeInfo::GetVersionLabel(true), std::string(CoreTexts::kDebugBuildMarker) + "1.4.2");
  EXPECT_EQ(RuntimeInfo::GetAppVersion(), "1.4.2");

  engine::Application::SetVersion("1.0");  // the engine's default is not a full version
  AppCoreService::Install();
  EXPECT_EQ(engine::Application::version(), std::string(CoreTexts::kStudioVersion));
  EXPECT_TRUE(engine::RuntimeInitializeOnLoad::IsRegistered("appweave.SettingsStore.Load"));
  // Set after Install, so the checks below show that the installed readers look at the live
  // settings and not at a copy made earlier.
  AppState::Settings->SwapPairs = true;
  AppState::Settings->AvatarOpacity = 0.25f;
  EXPECT_TRUE(SwapPairSetting::Read());
  EXPECT_EQ(CurrentAppSettings().AvatarOpacity(), 0.25f);
  EXPECT_TRUE(CurrentAppSettings().MirrorPose());
  auto ws = Workspace::Create(Folder() + "/ws");
  ws->TakeDetailsList.push_back(std::make_shared<TakeDetails>());
  ws->TakeDetailsList[0]->Values = {1, 2};
  AppState::CurrentWorkspace = ws;
  IWorkspace* view = AppCoreSeam::Get().CurrentWorkspace();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RootFolder(), ws->Root);
  EXPECT_EQ(view->TakeDetailsList().at(0)->Values().size(), 2u);
  // A relative path that climbs out of the workspace folder is refused, not resolved.
  EXPECT_THROW(AppCoreSeam::Get().ResolveRelative(*view, "../x"), InvalidDataError);
  EXPECT_EQ(AppCoreService::HandInputSource(), (std::pair<bool, int>{false, 1}));
  // These registrations are global and would reach later tests, so they are taken back by hand
  // here.
  AppCoreSeam::Install(nullptr);
  SwapPairSetting::Install({});
  engine::RuntimeInitializeOnLoad::Clear();
}

}  // namespace
}  // namespace appweave
