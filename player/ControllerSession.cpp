#include "player/ControllerSession.h"

#include <filesystem>

#include "app/core/AppState.h"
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
#include "player/UiSteps.h"

namespace appweave::player {

namespace {

using TextResult = AsyncResult<std::string>;

std::shared_ptr<TextResult> Failed(std::string why) { return TextResult::Completed(std::move(why)); }

}  // namespace

void ControllerSession::SetHost(const std::string& host) { LocalServiceConfig::SetHost(host); }

void ControllerSession::ApplySettings(const std::string& json) {
  engine::JsonUtility::FromJsonOverwrite(json, *AppState::Settings);
}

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

void ControllerSession::SetStreaming(bool on) { OscStreamingState::StreamingEnabled = on; }

int ControllerSession::Mode() const { return scene_.Studio ? scene_.Studio->Mode : -1; }

std::shared_ptr<TakeRecord> ControllerSession::Take() const {
  if (scene_.Studio && scene_.Studio->CurrentTake) return scene_.Studio->CurrentTake;
  const auto& workspace = AppState::CurrentWorkspace;
  if (!workspace || workspace->Takes.empty()) return nullptr;
  return workspace->Takes.back();
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::Postprocess() {
  const auto take = Take();
  if (!take || !AppState::CurrentWorkspace) return Failed("there is no take");
  if (!scene_.Studio) return Failed("post-processing needs the studio scene");
  std::string store;
  try {
    store = StoragePaths::ResolveRelative(*AppState::CurrentWorkspace, take->DataPath);
  } catch (const std::exception& error) {
    return Failed(error.what());
  }
  // Wrists from the hand model only when the take recorded the service's hands.
  const std::string wrists(scene_.Studio->CurrentTakeHasServiceHands() ? CoreTexts::kHandWristHandModel
                                                                       : CoreTexts::kHandWristBodyModel);
  const auto job = PostprocessRunner::StartJobRoutine(scene_.Studio, store, wrists);
  auto result = std::make_shared<TextResult>();
  scene_.Studio->StartCoroutine(TextResult::CompleteFrom<PostprocessJobResult>(
      result, job, [](const PostprocessJobResult& done) {
        if (done.Success) {
          engine::Debug::Log("script: post-processed into " + done.OutputStorePath);
          return std::string();
        }
        return done.Message.value_or("post-processing failed");
      }));
  return result;
}

std::shared_ptr<AsyncResult<std::string>> ControllerSession::AddAvatar(const std::string& path) {
  if (!scene_.Studio) return Failed("adding an avatar needs the studio scene");
  std::error_code ignored;
  const std::string model = std::filesystem::absolute(path, ignored).string();
  auto result = std::make_shared<TextResult>();
  // The user's answer is yes; nothing is shown.
  auto dialog = std::make_shared<AvatarAddDialog>();
  dialog->Accepted = true;
  dialog->ReportOutcome = [result](const std::string& outcome) {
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
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  SettingsDataSubsection options = AppState::Settings->ChainSettings;
  options.Format = format == "bvh" ? 0 : 1;
  auto result = std::make_shared<TextResult>();
  auto report = std::make_shared<std::string>();
  scene_.Studio->StartCoroutine(TakeExporter::CreateExportRoutine(
      take, scene_.Studio->DeviceBridges, target.string(), options, report,
      [result](const std::optional<std::string>& failure) { result->SetResult(failure.value_or(std::string())); }));
  return result;
}

bool ControllerSession::Click(const std::string& element, bool twice) { return UiSteps::Click(element, twice); }

bool ControllerSession::Wheel(const std::string& element, double notches) { return UiSteps::Wheel(element, notches); }

void ControllerSession::Key(int keyCode) { UiSteps::Key(keyCode); }

void ControllerSession::Type(const std::string& text) { UiSteps::Type(text); }

std::string ControllerSession::Screenshot(const std::string& path, const std::string& element) {
  return UiSteps::Screenshot(path, element);
}

}  // namespace appweave::player
