#include "app/core/SettingsStore.h"

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/OutputFormat.h"
#include "app/core/Workspace.h"
#include "app/foundation/PlatformUtil.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {

const StoredString& SettingsStore::Stored() {
  static const StoredString stored(std::string(CoreTexts::kSettingsPreferenceKey), "");
  return stored;
}

void SettingsStore::LoadInto(AppSettings& settings) {
  try {
    engine::JsonUtility::FromJsonOverwrite(Stored().Get(), settings);
  } catch (const engine::ArgumentException& e) {
    // Stored text that is not JSON leaves the settings as they were.
    engine::Debug::LogException(e);
  }
  if (!SettingsEnums::IsDefinedPoseMode(settings.PoseMode)) settings.PoseMode = 1;
  if (!SettingsEnums::IsDefinedPoseOption(settings.PoseOption)) settings.PoseOption = 0;
  settings.ChainStepEnabled = true;
  if (settings.OscOutputFormat == 6) settings.OscPort = 11235;
  std::int32_t format = settings.OscOutputFormat == 7 ? 5 : settings.OscOutputFormat;
  if (!OutputFormats::IsDefined(format)) format = 0;
  if (format == 11 && !PlatformUtil::IsWindowsPlatform(engine::Application::platform())) format = 0;
  settings.OscOutputFormat = format;
}

engine::Ref<SettingsStore> SettingsStore::Load() {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create(std::string(CoreTexts::kSettingsObjectName));
  engine::Ref<SettingsStore> store = object->AddComponent<SettingsStore>();
  engine::Object::DontDestroyOnLoad(object);
  LoadInto(*AppState::Settings);
  return store;
}

void SettingsStore::Save() {
  AppSettings& settings = *AppState::Settings;
  if (const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace) {
    const auto details = RecordSelection::GetSelected(ws->TakeDetailsList);
    settings.SelectedItemIdA = details ? details->Id : std::string();
    const auto avatar = RecordSelection::GetSelected(ws->Avatars);
    settings.SelectedItemIdB = avatar ? avatar->Id : std::string();
  }
  Stored().Set(engine::JsonUtility::ToJson(settings, /*prettyPrint=*/true));
}

void SettingsStore::Awake() {
  // Quitting saves the preference store right after its callbacks, so the settings reach the file.
  quitCallback_ = engine::Application::AddQuittingCallback([this] { SaveOnce(); });
}

void SettingsStore::OnDestroy() {
  engine::Application::RemoveQuittingCallback(quitCallback_);
  SaveOnce();
}

void SettingsStore::SaveOnce() {
  if (saved_) return;
  saved_ = true;
  Save();
}

}  // namespace appweave
