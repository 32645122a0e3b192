/*
 * Carries out scripted steps on the running application: requests to the studio, take selection,
 * post-processing, export, avatar import, scene switches and UI input. Longer steps return a
 * shared result that a coroutine or callback completes later; its text is empty on success and
 * holds the reason otherwise. Scene switches are only queued by SwitchScene and happen in
 * ApplyPendingScene, whose load runs a builder the constructor registered. That builder replaces
 * scene_, which most steps consult to see whether the studio or the review is there.
 */
#include "player/ControllerSession.h"

#include <algorithm>
#include <filesystem>

#include "app/core/AppState.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/CoreTexts.h"
#include "app/core/SceneObjects.h"
#include "app/core/PostprocessRunner.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeExporter.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/tracking/LocalServiceConfig.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/SceneManager.h"
#include "player/ReviewSteps.h"
#include "player/StudioTakeOpening.h"
#include "player/StudioViewsPage.h"
#include "player/UiSteps.h"
#include "player/ViewShots.h"

namespace appweave::player {

namespace {

using TextResult = AsyncResult<std::string>;

// A result that is already complete, so callers handle an immediate refusal just like a failure
// that arrives later.
std::shared_ptr<TextResult> Failed(std::string why) { return TextResult::Completed(std::move(why)); }

// Waits until the queue has stored its result in the take, or no longer counts it as pending
// (its run failed; the queue's own notice says why).
engine::IEnumerator AwaitStored(engine::Ref<PostprocessRunner> runner, std::shared_ptr<TakeRecord> take,
                                std::shared_ptr<TextResult> result) {
  // The parameters are taken by value because the coroutine outlives the call that started it; the
  // lambda's raw pointer relies on runner staying in the coroutine's frame.
  const PostprocessRunner* queue = runner.get();
  const engine::WaitUntil settled{[queue, take] { return take->IsPostprocessed() || !queue->IsPending(*take); }};
  co_yield settled;
  // The wait ends for either reason, so the take is asked again which one it was.
  if (!take->IsPostprocessed()) {
    result->SetResult("the post-processing queue could not post-process take \"" + take->Name + "\"");
    co_return;
  }
  std::string stored = take->DataPath;
  // The full path serves the log line alone; failing to resolve it does not fail the step.
  if (const auto& workspace = AppState::CurrentWorkspace) {
    try {
      stored = StoragePaths::ResolveRelative(*workspace, take->DataPath);
    } catch (const std::exception&) {
      // Logged as the take's relative path.
    }
  }
  engine::Debug::Log("script: post-processed into " + stored + " (pipeline " + take->PipelineVersion + ")");
  result->SetResult({});
}

}  // namespace

void ControllerSession::SetHost(const std::string& host) { LocalServiceConfig::SetHost(host); }

void ControllerSession::ApplySettings(const std::string& json) {
  // Writes into the shared settings object instead of replacing it, so holders of that object see
  // the new values.
  engine::JsonUtility::FromJsonOverwrite(json, *AppState::Settings);
}

// Sets a flag on the controller and returns at once; nothing here tells whether the request was
// carried out. In a scene without a studio it logs a warning and is dropped.
void ControllerSession::Raise(StudioRequest request) {
  MainController* studio = scene_.Studio.get();
  if (!studio) {
    engine::Debug::LogWarning("script: this scene takes no requests");
    return;
  }
  switch (request) {
    case StudioRequest::Calibration: studio->RequestCalibration = true; break;
    case StudioRequest::CancelCalibration: studio->RequestCancelCalibration = true; break;
    case StudioRequest::Record: studio->RequestRecord = true; break;
    case StudioRequest::CancelCountdown: studio->RequestCancelCountdown = true; break;
    case StudioRequest::StopRecording: studio->RequestStopRecording = true; break;
  }
}

void ControllerSession::SetTakeName(const std::string& name) {
  if (scene_.Studio) scene_.Studio->TakeName = name;
}

// Streaming and the keypoint view are application-wide state, so these two work in whatever scene
// is loaded.
void ControllerSession::SetStreaming(bool on) { AppState::ActivityRunning = on; }

void ControllerSession::SetViewKeypoints(bool on) { AppState::ViewOption = on; }

// -1 stands for a scene without a studio.
int ControllerSession::Mode() const { return scene_.Studio ? scene_.Studio->Mode : -1; }

// The take that Postprocess and Export act on: the selected one, else the last in the workspace,
// or null when there is no workspace or no take.
std::shared_ptr<TakeRecord> ControllerSession::Take() const {
  const auto& workspace = AppState::CurrentWorkspace;
  if (!workspace || workspace->Takes.empty()) return nullptr;
  if (auto selected = RecordSelection::GetSelected(workspace->Takes)) return selected;
  return workspace->Takes.back();
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::Postprocess() {
  const auto take = Take();
  if (!take) return Failed("there is no take");
  if (!take->HasRawMotion) return Failed("take \"" + take->Name + "\" holds no raw motion to post-process");
  // The queue's object is kept across scene loads; it exists where clipwright does.
  const engine::Ref<PostprocessRunner> runner = engine::Object::FindObjectOfType<PostprocessRunner>();
  if (!runner) return Failed("post-processing is off: there is no clipwright for this platform");
  auto result = std::make_shared<TextResult>();
  // Run on the queue's own object, not the studio's, so that a scene switch does not end the wait
  // and leave the result open.
  runner->StartCoroutine(AwaitStored(runner, take, result));
  return result;
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::AddAvatar(const std::string& path) {
  if (!scene_.Studio) return Failed("adding an avatar needs the studio scene");
  std::error_code ignored;
  // The error_code overload reports a failure through its argument instead of throwing; the error
  // is not examined.
  const std::string model = std::filesystem::absolute(path, ignored).string();
  auto result = std::make_shared<TextResult>();
  // The user's answer is yes; nothing is shown.
  auto dialog = std::make_shared<AvatarAddDialog>();
  dialog->Accepted = true;
  dialog->ReportOutcome = [result](const std::string& outcome) {
    // An empty outcome is replaced by "import failed", since passing it on would read as success.
    // The success text in turn becomes the empty string.
    result->SetResult(outcome == CoreTexts::kAddSucceeded ? std::string() : (outcome.empty() ? "import failed" : outcome));
  };
  scene_.Studio->StartCoroutine(SceneObjects::CreateLoadRoutine(scene_.Studio, model, dialog, true));
  return result;
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::Export(const std::string& format,
                                                                    const std::string& path) {
  const auto take = Take();
  if (!take) return Failed("there is no take");
  if (!scene_.Studio || !scene_.Studio->DeviceBridges) return Failed("export needs the studio scene");
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::absolute(path, ignored);
  // A bare file name has been made absolute by now, so the parent is normally the working
  // directory. Existing directories are left as they are.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  // A local copy, so the format chosen for this export does not change the user's settings.
  SettingsDataSubsection options = AppState::Settings->ChainSettings;
  // Exactly "bvh" selects 0; any other text, "BVH" included, selects 1.
  options.Format = format == "bvh" ? 0 : 1;
  auto result = std::make_shared<TextResult>();
  auto report = std::make_shared<std::string>();
  // The exporter reports no failure as an empty optional, which becomes the empty text of a
  // success.
  scene_.Studio->StartCoroutine(TakeExporter::CreateExportRoutine(
      take, scene_.Studio->DeviceBridges, target.string(), options, report,
      [result](const std::optional<std::string>& failure) { result->SetResult(failure.value_or(std::string())); }));
  return result;
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::SwitchScene(SceneKind kind) {
  // One switch at a time: a second request is refused and leaves the first, with its result,
  // untouched.
  if (pendingSceneResult_) return Failed("a scene switch is already pending");
  pendingScene_ = kind;
  pendingSceneResult_ = std::make_shared<TextResult>();
  return pendingSceneResult_;
}

// The builders and openers registered here capture this, so the session must stay at its address
// until the destructor takes them back.
ControllerSession::ControllerSession(BuiltScene scene) : scene_(std::move(scene)) {
  const auto registerBuilder = [this](std::string_view name, SceneKind kind) {
    engine::SceneManager::RegisterSceneBuilder(std::string(name), [this, kind](const engine::LoadedScene& loaded) {
      // Cleared on entry so that ApplyPendingScene reads the outcome of this build and not of an
      // earlier one. A failed build is kept as text and leaves an empty scene instead of throwing
      // into the scene manager.
      buildError_.clear();
      try {
        scene_ = BuildScene(kind);
        engine::Debug::Log("studio: the " + loaded.name() + " scene is built");
      } catch (const std::exception& error) {
        scene_ = BuiltScene{};
        buildError_ = error.what();
        engine::Debug::LogError("studio: the page \"" + loaded.name() + "\" could not be built: " + buildError_);
      }
    });
  };
  for (const SceneKind kind : kSceneKinds) registerBuilder(SceneKindName(kind), kind);
  // Every page a page reports loads its scene under the page's own name.
  for (const PageScene& page : kPageScenes) registerBuilder(page.Page, page.Scene);
  // The studio scene's avatar set-up studio, on a page of its main object.
  StudioOpeners::Set([this](const std::string& avatar, bool guided) -> std::shared_ptr<AsyncResult<std::string>> {
    if (!scene_.Studio) return Failed("the avatar set-up studio needs the studio scene");
    // The page is looked up before it is added, so opening the studio again reuses the one page of
    // that object.
    engine::Ref<StudioViewsPage> page = scene_.Studio->gameObject()->GetComponent<StudioViewsPage>();
    if (!page) page = scene_.Studio->gameObject()->AddComponent<StudioViewsPage>();
    return page->Open(avatar, guided);
  });
  // The take editor's studio button opens the studio page on the object of the scene it runs in.
  ui::StudioTakeOpenerSeam::Install(std::make_shared<StudioTakeOpening>([this]() -> engine::Ref<engine::GameObject> {
    if (scene_.Studio) return scene_.Studio->gameObject();
    if (scene_.Review) return scene_.Review->gameObject();
    return {};
  }));
}

// Undoes the constructor's registrations: left in place, each callback would reach a destroyed
// session on its next call.
ControllerSession::~ControllerSession() {
  ui::StudioTakeOpenerSeam::Install(nullptr);
  StudioOpeners::Set(nullptr);
  for (const SceneKind kind : kSceneKinds) {
    engine::SceneManager::RegisterSceneBuilder(std::string(SceneKindName(kind)), nullptr);
  }
  for (const PageScene& page : kPageScenes) engine::SceneManager::RegisterSceneBuilder(std::string(page.Page), nullptr);
}

void ControllerSession::ApplyPendingScene() {
  if (!pendingScene_) return;
  const SceneKind kind = *pendingScene_;
  // The pending state is moved out and cleared before the load, so a switch asked for while the
  // new scene is being built is queued instead of refused or wiped.
  const std::shared_ptr<TextResult> result = std::move(pendingSceneResult_);
  pendingScene_.reset();
  pendingSceneResult_.reset();
  // Prefers the page name of the scene and falls back to the kind's own name; the constructor
  // registers builders under both.
  const std::string name(PageOfScene(kind).value_or(SceneKindName(kind)));
  // Drops the session's references to the old scene's objects before that scene is replaced.
  scene_ = BuiltScene{};
  engine::SceneManager::LoadScene(name);  // its registered builder builds it
  // Relies on LoadScene having run the builder by the time it returns.
  if (!buildError_.empty()) {
    result->SetResult("the " + name + " scene could not be built: " + buildError_);
    return;
  }
  result->SetResult({});
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::SelectTake(const std::string& name) {
  const auto& workspace = AppState::CurrentWorkspace;
  if (!workspace) return Failed("no workspace is open");
  // Null entries are passed over, and of several takes with one name the first is chosen.
  const auto found = std::find_if(workspace->Takes.begin(), workspace->Takes.end(),
                                  [&name](const auto& take) { return take && take->Name == name; });
  if (found == workspace->Takes.end()) return Failed("the workspace has no take named \"" + name + "\"");
  const std::shared_ptr<TakeRecord> take = *found;
  RecordSelection::SelectOnly(workspace->Takes, take);
  // Without a review there is nothing to wait for, so the selection alone completes the step.
  // Otherwise the result stays open until AwaitShown settles it.
  if (!scene_.Review) return TextResult::Completed({});
  auto result = std::make_shared<TextResult>();
  scene_.Review->StartCoroutine(ReviewSteps::AwaitShown(scene_.Review, take, result));
  return result;
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::Cut(float start, float end, const std::string& name) {
  if (!scene_.Review) return Failed("cutting a take needs the review scene");
  // Cuts the take on display, which need not be the one Take() would return.
  const std::shared_ptr<TakeRecord> take = scene_.Review->ShownTake;
  if (!take) return Failed("the review shows no take");
  auto result = std::make_shared<TextResult>();
  scene_.Review->StartCoroutine(ReviewSteps::CutCopy(take, start, end, name, result));
  return result;
}

bool ControllerSession::Click(const std::string& element, bool twice) { return UiSteps::Click(element, twice); }

bool ControllerSession::Wheel(const std::string& element, double notches) { return UiSteps::Wheel(element, notches); }

bool ControllerSession::Drag(float fromX, float fromY, float toX, float toY) {
  return UiSteps::Drag(fromX, fromY, toX, toY);
}

bool ControllerSession::PointerAt(const DragEnd& end, float& screenX, float& screenY) {
  return UiSteps::PointerAt(end, screenX, screenY);
}

bool ControllerSession::Reachable(const std::string& element) { return UiSteps::Reachable(element); }

void ControllerSession::Pointer(float screenX, float screenY, bool down, int button) {
  UiSteps::Pointer(screenX, screenY, down, button);
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::OpenStudio(const std::string& avatar, bool guided) {
  // Goes through the opener the constructor installed, which itself refuses when the current scene
  // has no studio.
  const StudioOpener& opener = StudioOpeners::Current();
  if (!opener) return Failed("the studio cannot be opened in this scene");
  return opener(avatar, guided);
}

void ControllerSession::Key(int keyCode) { UiSteps::Key(keyCode); }

void ControllerSession::HoldKey(int keyCode, bool down) { UiSteps::HoldKey(keyCode, down); }

void ControllerSession::Type(const std::string& text) { UiSteps::Type(text); }

std::string ControllerSession::LocateStudioBone(const std::string& bone, float& screenX, float& screenY, long& pixelX,
                                                long& pixelY) {
  if (!scene_.Studio) return "the avatar set-up studio needs the studio scene";
  const engine::Ref<StudioViewsPage> page = scene_.Studio->gameObject()->GetComponent<StudioViewsPage>();
  // Does not create the page, unlike the opener: the studio must have been opened before. Both
  // early returns leave the caller's coordinates untouched.
  if (!page) return "the studio is not open";
  engine::Vector2 screen;
  std::string failure = page->LocateBone(bone, screen, pixelX, pixelY);
  // Written whatever text LocateBone returned, so the caller should look at the returned text
  // before using the coordinates.
  screenX = screen.x;
  screenY = screen.y;
  return failure;
}

std::vector<std::string> ControllerSession::DescribeAvatarInShot(const std::string& cameraObject) {
  // An empty list also stands for a scene without a studio, with no separate error.
  if (!scene_.Studio) return {};
  return ViewShots::DescribeAvatar(scene_.Studio->LiveAvatar, cameraObject);
}

std::string ControllerSession::Screenshot(const std::string& path, const std::string& element) {
  return UiSteps::Screenshot(path, element);
}

}  // namespace appweave::player
