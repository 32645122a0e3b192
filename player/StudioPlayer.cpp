#include "player/StudioPlayer.h"

#include "player/SetupSceneView.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "app/core/AppState.h"
#include "app/core/seams/StudioSeams.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/ui/framework/MessageQueueStore.h"
#include "app/web/LocalServiceProtocol.h"
#include "app/web/TelemetryEvents.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/RuntimeInitializeOnLoad.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/gui/GUIPass.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/filebrowser/FileBrowser.h"
#include "player/ApplicationServices.h"
#include "player/ControllerSession.h"
#include "player/PlayerDisplay.h"
#include "player/SceneKind.h"
#include "player/ScriptRunner.h"
#include "platform/engine/render/RenderPipeline.h"

namespace appweave::player {

namespace {

std::atomic<bool> gStopRequested{false};

void OnSignal(int) { gStopRequested.store(true); }

// The behaviour the script routine runs on.
class ScriptHost : public engine::MonoBehaviour {};

constexpr int kDefaultFrameRate = 60;

LocalServiceClientOptions WebOptions(const PlayerOptions& options) {
  LocalServiceClientOptions web;
  if (options.ServicePort > 0) web.PortOverrides[local_service_protocol::kServicePort] = options.ServicePort;
  if (options.ProbePort > 0) web.PortOverrides[local_service_protocol::kProbePort] = options.ProbePort;
  return web;
}

// Sleeps until the next frame of the target rate; the rate is read every frame because the
// scene's controller sets it when it starts.
void WaitForNextFrame(std::chrono::steady_clock::time_point& next) {
  const int rate = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate()
                                                              : kDefaultFrameRate;
  next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate));
  const auto now = std::chrono::steady_clock::now();
  // After a stall, start counting again instead of running frames back to back.
  if (next < now) next = now;
  std::this_thread::sleep_until(next);
}

// A take being recorded when the user quits (the window's close button, a signal) is finished as
// the Stop button would finish it, into the workspace, before the scene ends: frames go on until
// the take cycle is ready again, for at most kFinishSeconds. A take that does not finish in time
// keeps its stores (the scene's end salvages them), so nothing recorded is lost either way.
constexpr double kFinishSeconds = 15.0;
constexpr int kReadyMode = 1;
constexpr int kRecordingMode = 4;

void FinishRecording(ControllerSession& session, PlayerDisplay& display) {
  if (session.Mode() != kRecordingMode) return;
  engine::Debug::Log("studio: finishing the take being recorded before quitting");
  session.Raise(StudioRequest::StopRecording);
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kFinishSeconds);
  auto next = std::chrono::steady_clock::now();
  while (session.Mode() != kReadyMode && session.Mode() >= 0 && std::chrono::steady_clock::now() < until) {
    display.BeforeFrame();
    engine::PlayerLoop::RunFrameFromClock();
    display.AfterFrame();
    WaitForNextFrame(next);
  }
  if (session.Mode() == kReadyMode) {
    engine::Debug::Log("studio: the take being recorded is finished and kept");
  } else {
    engine::Debug::LogError("studio: the take being recorded did not finish in time; its stores are kept");
  }
}

}  // namespace

void StudioPlayer::RequestStop() { gStopRequested.store(true); }

int StudioPlayer::Run(const PlayerOptions& options) {
  std::optional<PlayerScript> script;
  if (!options.ScriptPath.empty()) {
    try {
      script = PlayerScript::Load(options.ScriptPath);
    } catch (const std::exception& error) {
      engine::Debug::LogError(std::string("studio: ") + error.what());
      return 2;
    }
  }
  gStopRequested.store(false);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // Messages go to the UI framework's queue (logged too: the headless player shows no message
  // view). Usage events are queued by the web services (installed below) and uploaded only when
  // a web service address is set.
  const std::shared_ptr<ui::MessageQueueStore>& messages = ui::MessageQueueStore::Shared();
  messages->SetLogPosts(true);
  ui::MessageQueueStore::Install();

  engine::Application::SetIsPlaying(true);
  if (options.ScreenWidth > 0) engine::Screen::SetResolution(options.ScreenWidth, options.ScreenHeight);
  engine::GUIPass::Install();
  // Drawing every camera costs most of a frame on the CPU rasteriser: only the frames a
  // screenshot needs draw them, unless asked.
  engine::RenderPipeline::SetCameraRenderingEnabled(options.Render);
  std::optional<BuiltScene> scene;
  PlayerDisplay playerDisplay;
  try {
    InstallApplicationServices(WebOptions(options));
    // Before the scene is built, so that its pages are laid out at the window's size.
    playerDisplay.Start(options);
    if (options.Host) LocalServiceConfig::SetHost(*options.Host);
    // In a window, the desktop's own dialog program answers the file dialogs that no queued
    // answer (the script's file_dialog step) answers, scripted or not: a script that works the
    // window as a person does meets the dialog a person meets.
    if (playerDisplay.HasWindow()) filebrowser::FileBrowser::UseDesktopDialogs("zenity");
    LocalServiceConfig::SetStreamPort(LinkStream::ObjsFrame, options.ObjsPort);
    LocalServiceConfig::SetStreamPort(LinkStream::CameraImage, options.ImagePort);
    LocalServiceConfig::SetStreamPort(LinkStream::PointCloud, options.CloudPort);
    SetupSceneView::DiscoveryPort = options.DiscoveryPort;
    engine::RuntimeInitializeOnLoad::Run(engine::RuntimeInitializeLoadType::BeforeSceneLoad);
    if (!AppState::CurrentWorkspace) AppState::LoadOrCreateWorkspace();
    // The first scene is active under its own name, as after a scene switch: the pages that
    // mark their step by the active scene's name find it from the start.
    engine::SceneManager::LoadScene(options.SceneName);
    scene = BuildScene(options.Scene);
    engine::RuntimeInitializeOnLoad::Run(engine::RuntimeInitializeLoadType::AfterSceneLoad);
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string("studio: start-up failed: ") + error.what());
    return 1;
  }
  // From here on the log is also kept in the player's log file (the diagnostics panel uploads it).
  engine::Application::StartConsoleLog();
  engine::Debug::Log("studio: scene built; persistent data in " + engine::Application::persistentDataPath());

  // The session holds the running scene from here on: a copy kept here would keep the first
  // page's objects (and its UI panel) alive after the user has moved on.
  ControllerSession session(std::move(*scene));
  scene.reset();
  ScriptOutcome outcome;
  if (script) {
    const auto host = engine::GameObject::Create("Script")->AddComponent<ScriptHost>();
    // The script goes on across the scene switches it asks for.
    engine::Object::DontDestroyOnLoad(host);
    host->StartCoroutine(RunScript(std::move(*script), session, outcome));
  }

  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  int exitCode = 0;
  for (;;) {
    playerDisplay.BeforeFrame();
    engine::PlayerLoop::RunFrameFromClock();
    playerDisplay.AfterFrame();
    // Between two frames, so that no behaviour of the ending scene is running.
    session.ApplyPendingScene();
    if (gStopRequested.load()) {
      engine::Debug::Log("studio: stopping on a signal");
      break;
    }
    // The close button quits as a signal does.
    if (playerDisplay.CloseRequested()) {
      engine::Debug::Log("studio: stopping: the window was closed");
      break;
    }
    // So does losing the display under the window: the take being recorded is finished below,
    // without the window, as after a close.
    if (playerDisplay.DisplayLost()) {
      engine::Debug::Log("studio: stopping: the display was lost");
      break;
    }
    if (outcome.Done) {
      exitCode = outcome.ExitCode;
      break;
    }
    if (engine::Application::quitRequested()) {
      exitCode = engine::Application::exitCode();
      break;
    }
    if (options.Seconds &&
        std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(*options.Seconds)) {
      break;
    }
    // With the vertical-blank wait the present paces the loop.
    if (!playerDisplay.PacesFrames()) WaitForNextFrame(next);
  }

  FinishRecording(session, playerDisplay);

  // Quitting runs the web client's quit message: the closing notification first, then the
  // closing event (category 0, kind 3); the preferences (the event queue among them) are saved.
  // Then the scene is destroyed, which runs every behaviour's OnDestroy once.
  if (!engine::Application::quitRequested()) engine::Application::Quit(exitCode);
  engine::PlayerLoop::Reset();
  engine::RenderPipeline::SetCameraRenderingEnabled(true);
  engine::Application::SetIsPlaying(false);
  engine::Debug::Log("studio: stopped; " + std::to_string(messages->GetCounts().Posted) + " messages, " +
                     std::to_string(WebTelemetry::ReadQueue(WebTelemetry::EventQueue()).size()) +
                     " usage events queued");
  return exitCode;
}

}  // namespace appweave::player
