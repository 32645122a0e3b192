// The main controller's construction, engine messages and routine starters, the built-in takes
// and the playback set-up.
#include "app/core/MainController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SolverHost.h"
#include "app/core/AppStartup.h"
#include "app/core/AppState.h"
#include "app/core/BeginScope.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/PlaybackMonitor.h"
#include "app/core/ServiceConnectScope.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/StudioSeams.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PacketStoreWriter.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "app/tracking/ServiceHostComponent.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/QualitySettings.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {

namespace fs = std::filesystem;

namespace {

// The record file of the built-in takes: the takes in workspace-record form.
struct BuiltInRecordSet {
  // Entries may be null after reading; LoadBuiltInRecords drops those.
  std::vector<std::shared_ptr<TakeRecord>> Takes;
  static constexpr auto JsonFields() { return std::tuple{engine::JsonField("Takes", &BuiltInRecordSet::Takes)}; }
};

}  // namespace

MainController::MainController() {
  // One slot per object state, in the states' order; entries are only ever replaced.
  for (std::int32_t state = link::ObjState_MIN; state <= link::ObjState_MAX; ++state) {
    // The loop runs over plain numbers, so values in the range that the enum does not define are
    // skipped and get no slot.
    if (link::ObjState_IsValid(state)) Slots.emplace(state, FrameSlot{});
  }
  // Without an installed seam Streamer stays null, and Start refuses to continue.
  if (OscStreamSeam::IsInstalled()) Streamer = OscStreamSeam::Get().CreateStreamer();
}

MainController::~MainController() = default;

// Null while no service component is set, so callers must check the result.
ServiceHost* MainController::Host() const { return Service ? &Service->Host() : nullptr; }

// A null value is stored as an empty list, so readers can use the frames without a null check.
void MainController::SetPlaybackFrames(std::shared_ptr<const FrameList> value) {
  PlaybackFrames = value ? std::move(value) : std::make_shared<const FrameList>();
}

// ---- engine messages ----

void MainController::Awake() {
  // Take capture turns recorded frames into poses through this controller.
  FrameConverterSeam::Install(std::static_pointer_cast<IFrameConverter>(SelfAs<MainController>().shared()));
  // No wait for the vertical blank: the loop paces itself to this rate.
  engine::Application::SetTargetFrameRate(TargetFrameRate);
  engine::QualitySettings::SetVSyncCount(0);
  // Must come before the lines below, which use the loaded workspace and the settings.
  AppState::LoadOrCreateWorkspace();
  // Passes a null take, so no take of the loaded workspace is named as the one to select.
  if (const auto& workspace = AppState::CurrentWorkspace) RecordSelection::SelectOnly(workspace->Takes, std::shared_ptr<TakeRecord>());
  AppSettings& settings = *AppState::Settings;
  // Under the alternate input mode a stored pose mode of 1 is switched to 4; other pose modes stay
  // as they were.
  if (AppState::AlternateInputMode && settings.PoseMode == 1) settings.PoseMode = 4;
}

// The order matters: bridges are connected before they are started at the end, and the begin scope
// exists before the watchers and routines are set up but is armed only once the start routine is
// running. An exception from any step leaves the later ones undone.
void MainController::Start() {
  ConnectDeviceBridges();
  beginScope_ = std::make_unique<BeginScope>(*this);
  SetUpHintPositionWatcher();
  SetUpBindingWatcher();
  SetUpSolverResetWatcher();
  SetUpLayerWatcher();
  SetUpMaterialWatchers();
  SetUpCharacterWatcher();
  SetUpPlayback();
  HideRendererObject();
  SetUpOpacityWatchers();
  SetUpSkeletonLineWatcher();
  SetUpTrackingLostWatchers();
  SetUpLiveStateWatchers();
  SetUpCameraWatcher();
  SetUpStreamingLoop();
  // Checked here rather than in the constructor, so a controller can be built without a streamer
  // but not started without one.
  if (!Streamer) throw engine::NullReferenceException("MainController: no OSC streamer is installed");
  StartCoroutine(Streamer->CreateClientRoutine());
  StartCoroutine(Streamer->CreateServerRoutine());
  // Not through RunModeRoutine: nothing has raised a request yet that must be dropped.
  StartCoroutine(CreateStartRoutine());
  beginScope_->Arm();
  // The loop is started on AccountHost and not on this controller, so its lifetime follows that
  // object. Without a host or an account client there is no ready check.
  if (AccountHost && StudioServices::AccountClient()) {
    AccountHost->StartCoroutine(AppBootstrap::RunReadyCheckLoop(StudioServices::AccountClient()));
  }
  StartCoroutine(ValueWatch::Observe([] { return AppState::Settings->SwapPairs; },
                                     [this](const bool&) {
                                       // OnDestroy resets the scope, so the callback tests it
                                       // before use.
                                       if (beginScope_) beginScope_->WarmUpSolver();
                                     }));
  for (const auto& bridge : ActiveBridges()) bridge->Start(SelfAs<engine::MonoBehaviour>());
}

// Shuts down in a fixed order: stores are closed first, then the take's packets are saved, then
// the bridges and the streamer stop, and last the scope, the frame converter and the playback
// monitor are released.
void MainController::OnDestroy() {
  std::vector<PacketStoreWriter*> writers;
  ServiceHost* host = Host();
  // The service host may end first (it closes its own subscribers then); the device bridges'
  // stores and the streamer are still closed here.
  const bool hasService = host != nullptr && host->ObjectFrames() != nullptr && host->CameraImages() != nullptr;
  if (hasService) {
    writers.push_back(&host->ObjectFrames()->Recorder());
    writers.push_back(&host->CameraImages()->Recorder());
  }
  // These are added whether or not the service host is still there, because the bridges own their
  // stores independently of it.
  for (PacketStoreWriter* writer : ActiveBridgeWriters()) writers.push_back(writer);
  for (PacketStoreWriter* writer : writers) {
    try {
      writer->Close();
    } catch (const std::exception& error) {
      // A file or access error is logged and the remaining stores are still closed; any other
      // exception ends the shutdown here.
      if (!IsIoOrAccessError(error)) throw;
      engine::Debug::LogError("Could not close the store " + writer->Path() + ": " + error.what());
    }
  }
  // Either condition is enough: a take folder that is still set counts even when the mode has
  // already moved on.
  if (Mode == 4 || TakeFolder.has_value()) {
    if (hasService) {
      SaveTakePackets();
    } else {
      engine::Debug::LogError("The take's recordings could not be kept: the service host ended first");
    }
  }
  for (const auto& bridge : ActiveBridges()) bridge->Stop(SelfAs<engine::MonoBehaviour>());
  // The streamer may be null here, since Start throws without one but the object is still
  // destroyed later.
  if (Streamer) {
    Streamer->CloseClient();
    Streamer->StopRemoteControl();
  }
  // The closures must not outlive the controller in the static events.
  beginScope_.reset();
  // Uninstalls the converter only if it is still this controller; one that another controller has
  // installed since is left in place.
  if (FrameConverterSeam::Current().get() == static_cast<IFrameConverter*>(this)) FrameConverterSeam::Install(nullptr);
  if (playbackMonitor_) playbackMonitor_->Stop();
}

// ---- routine starters ----

engine::Coroutine MainController::RunModeRoutine(engine::IEnumerator routine) {
  // Requests are cleared before the routine starts, so a button pressed in the previous mode
  // cannot trigger something in the new one. A request raised by the routine itself is kept,
  // because nothing is cleared afterwards.
  RequestCalibration = false;
  RequestCancelCalibration = false;
  RequestRecord = false;
  RequestCancelCountdown = false;
  RequestStopRecording = false;
  RequestDiscardRecording = false;
  return StartCoroutine(std::move(routine));
}

// Returns at once with a result that the connection routine fills in later, so the caller has to
// wait on it and not read it straight away.
std::shared_ptr<AsyncResult<bool>> MainController::StartAsyncCheck(MainController& controller) {
  auto result = std::make_shared<AsyncResult<bool>>();
  // The controller holds the scope because the routine runs as its member and needs it alive
  // between steps. A later call replaces the held scope.
  controller.connectScope_ = std::make_shared<ServiceConnectScope>(controller, result);
  controller.StartCoroutine(controller.connectScope_->Run());
  return result;
}

// True only in mode 1 or 5 with no pending wait and no record or calibration request. In mode 5
// with RequestRecord set the answer is false, although the mode has not changed yet.
bool MainController::IsIdleForInput() const {
  if (PendingWaits != 0) return false;
  return (Mode == 1 || Mode == 5) && !RequestRecord && !RequestCalibration;
}

void MainController::HideRendererObject() {
  // The renderer is required, whereas its record object is optional and is skipped when absent.
  if (!Renderer) throw engine::NullReferenceException("MainController: the viewport renderer is missing");
  if (Renderer->RecordObject) Renderer->RecordObject->SetActive(false);
}

// Judged by the settings stored with the take, not by the current ones: the snapshot must have its
// pose mode enabled and set to 1. A take without a snapshot counts as having none.
bool MainController::CurrentTakeHasServiceHands() const {
  if (!CurrentTake || !CurrentTake->SettingsSnapshot) return false;
  return CurrentTake->SettingsSnapshot->PoseModeEnabled && CurrentTake->SettingsSnapshot->PoseMode == 1;
}

// ---- device bridges ----

std::vector<std::shared_ptr<IDeviceBridge>> MainController::ActiveBridges() const {
  std::vector<std::shared_ptr<IDeviceBridge>> bridges;
  if (!DeviceBridges) return bridges;
  for (const auto& source : DeviceBridges->GetActiveSources()) {
    // Sources that are not device bridges, and null ones, fail the cast and are left out.
    if (auto bridge = std::dynamic_pointer_cast<IDeviceBridge>(source)) bridges.push_back(std::move(bridge));
  }
  return bridges;
}

void MainController::ConnectDeviceBridges() {
  // Device bridges are optional; without them ActiveBridges returns an empty list as well, so the
  // start and stop loops do nothing.
  if (!DeviceBridges) return;
  DeviceBridgeConfig config;
  // The plugin bridges drive and read the live character, whichever one is bound when they ask.
  config.BoneLookup = [self = SelfAs<MainController>()](engine::HumanBodyBones human) {
    engine::Ref<engine::Transform> bone;
    // Evaluated on each call, so a character bound after the set-up is found too. With no
    // controller or no pose the caller gets a null reference.
    if (!self || !self->LiveCharacter.Pose) return bone;
    const auto bones = self->LiveCharacter.Pose->Bones();
    for (std::size_t i = 0; i < bones.size(); ++i) {
      // The position in the pose's bone list doubles as the index into the skeleton definition, so
      // the two must keep the same order. The first match wins.
      if (SkeletonDefinition::HumanBone(static_cast<std::int32_t>(i)) == human) return bones[i].Transform();
    }
    return bone;
  };
  DeviceBridges->ConnectDeviceBridges(std::move(config));
}

std::vector<PacketStoreWriter*> MainController::ActiveBridgeWriters() const {
  std::vector<PacketStoreWriter*> writers;
  for (const auto& bridge : ActiveBridges()) {
    // A bridge that has no store returns null and adds nothing.
    if (PacketStoreWriter* writer = bridge->Writer()) writers.push_back(writer);
  }
  return writers;
}

bool MainController::HasWriterError(const PacketStoreWriter& writer) { return writer.LastError() != nullptr; }

// ---- set-up steps ----

void MainController::SetUpSolverResetWatcher() {
  // Solver state built up from the earlier frames would otherwise carry over into a different set
  // of playback frames.
  StartCoroutine(ValueWatch::Observe([this] { return GetPlaybackFrames(); },
                                     [this](const std::shared_ptr<const FrameList>&) { ResetLiveSolver(); }));
}

void MainController::ResetLiveSolver() {
  // Does nothing when no avatar is live or it has no solver host, so the watcher may fire at any
  // time.
  if (LiveAvatar && LiveAvatar->solverHost) LiveAvatar->solverHost->ResetSolver();
}

engine::Coroutine MainController::SetUpPlayback() {
  // The closures below capture the raw pointer, while the controller owns the monitor. It must
  // therefore stay in place as long as those routines can run.
  playbackMonitor_ = std::make_unique<PlaybackMonitor>(*this);
  PlaybackMonitor* monitor = playbackMonitor_.get();
  // In place before the key watcher starts, so a load of the selected record cannot run ahead of
  // the built-in takes.
  BuiltInRecords = LoadBuiltInRecords();
  StartCoroutine(ValueWatch::Observe([] { return AppState::Settings->PlaybackKey; },
                                     [monitor](const std::string&) { monitor->LoadSelectedRecord(); }));
  monitor->OpenRun.reset();
  monitor->TelemetryRoutine = StartCoroutine(monitor->CreateTelemetryRoutine());
  monitor->SubscribeStop();
  // Taken before the position watcher starts, so the monitor begins from the stored position and
  // not from a default.
  monitor->LastPosition = AppState::Settings->PlaybackPosition;
  StartCoroutine(ValueWatch::Observe([] { return AppState::Settings->PlaybackPosition; },
                                     [monitor](const float& position) { monitor->OnPositionChanged(position); }));
  // Only the handle of this per-frame loop is returned; the watchers started above are not covered
  // by it.
  return CoroutineUtil::RunEveryFrame(SelfAs<engine::MonoBehaviour>(), [monitor] { monitor->Advance(); });
}

std::string MainController::BuiltInRecordFolder() {
  return (fs::path(engine::Application::streamingAssetsPath()) / std::string(kBuiltInRecordFolder)).string();
}

// A missing, unreadable or empty record file yields nullopt and a log entry instead of an
// exception, so the studio starts without built-in takes. A returned list therefore holds at least
// one take.
std::optional<MainController::RecordList> MainController::LoadBuiltInRecords() {
  const fs::path file = fs::path(BuiltInRecordFolder()) / std::string(kBuiltInRecordFile);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Debug::Log("No built-in takes: " + file.string() + " is missing");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  BuiltInRecordSet set;
  try {
    set = engine::JsonUtility::FromJson<BuiltInRecordSet>(text.str());
  } catch (const std::exception& error) {
    engine::Debug::LogError("No built-in takes: " + file.string() + " cannot be read: " + error.what());
    return std::nullopt;
  }
  RecordList records;
  for (auto& take : set.Takes) {
    // Null entries are dropped here because the sort below dereferences both of its arguments.
    if (take) records.push_back(std::move(take));
  }
  if (records.empty()) {
    engine::Debug::Log("No built-in takes: " + file.string() + " lists none");
    return std::nullopt;
  }
  // Ordered by name (stable: equal names keep their file order).
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a->Name < b->Name; });
  return records;
}

// Compares pointers, not contents: a copy of a built-in take, even with the same name and path, is
// not one.
bool MainController::IsBuiltInRecord(const std::shared_ptr<TakeRecord>& take) const {
  return take && BuiltInRecords && std::find(BuiltInRecords->begin(), BuiltInRecords->end(), take) != BuiltInRecords->end();
}

MainController::FrameList MainController::LoadTakeFrames(const TakeRecord& take) {
  const auto& workspace = AppState::CurrentWorkspace;
  // Needed because the take's path is relative to the workspace root, which does not exist without
  // an open workspace.
  if (!workspace) throw InvalidOperationError("No workspace is open to read the take from");
  return LoadTakeFrames(take, workspace->Root);
}

MainController::FrameList MainController::LoadTakeFrames(const TakeRecord& take, const std::string& root) {
  // The stored path may have been edited by anyone: it must stay inside root.
  const std::string path = StoragePaths::ResolveRelative(root, take.DataPath);
  PacketStoreReader<link::ObjsFrame> reader(path, &ObjsFrameSubscriber::Decode);
  FrameList frames;
  // The count is known up front, so the list is allocated once.
  frames.reserve(static_cast<std::size_t>(reader.Count()));
  for (const auto& record : reader.Records()) {
    // Each message is copied into its own shared frame, so the frames stay usable after the reader
    // has gone out of scope.
    frames.push_back(std::make_shared<const link::ObjsFrame>(record.Message));
  }
  return frames;
}

// No take gives an empty list. The root depends on where the take came from: a built-in take's
// path is resolved against the built-in folder, any other against the open workspace, so passing a
// copy of a built-in take would look in the wrong folder.
MainController::FrameList MainController::LoadPlaybackFrames(const std::shared_ptr<TakeRecord>& take) const {
  if (!take) return {};
  return IsBuiltInRecord(take) ? LoadTakeFrames(*take, BuiltInRecordFolder()) : LoadTakeFrames(*take);
}

}  // namespace appweave
