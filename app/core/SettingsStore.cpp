/*
 * Moves the global settings between memory and one JSON text in the preference store. Load creates
 * the component first and then reads the text over the existing settings object, after which
 * out-of-range or retired values are replaced. Quitting and destruction both lead to SaveOnce, and
 * saved_ lets only the first of them write.
 */
#include "app/core/SettingsStore.h"

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/OutputFormat.h"
#include "app/core/ValidEnumOr.h"
#include "app/core/Workspace.h"
#include "app/foundation/PlatformUtil.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/core/GameObject.h"

namespace appweave {
namespace {

// A stored enumeration number: kept when it names a member of E, else the fallback member.
template <typename E>
std::int32_t ValidStoredEnum(std::int32_t stored, E fallback) {
  return static_cast<std::int32_t>(ValidEnumOr(static_cast<E>(stored), fallback));
}

}  // namespace

const StoredString& SettingsStore::Stored() {
  static const StoredString stored(std::string(CoreTexts::kSettingsPreferenceKey), "");
  return stored;
}

void SettingsStore::LoadInto(AppSettings& settings) {
  try {
    // Overwrites in place, so a field absent from the text keeps its current value. The repairs
    // below run even when the text could not be parsed.
    engine::JsonUtility::FromJsonOverwrite(Stored().Get(), settings);
  } catch (const engine::ArgumentException& e) {
    // Stored text that is not JSON leaves the settings as they were.
    engine::Debug::LogException(e);
  }
  settings.PoseMode = ValidStoredEnum(settings.PoseMode, ReportedModeKind::Body);
  settings.PoseOption = ValidStoredEnum(settings.PoseOption, PoseOptionKind::Neutral);
  settings.ChainStepEnabled = true;
  // Depends on the stored format number, so it must come before the repaired format is written
  // back.
  if (settings.OscOutputFormat == 6) settings.OscPort = 11235;
  // Format 7 is mapped to 5 before the validity check, and 11 is tested after it: off Windows, 11
  // becomes 0.
  std::int32_t format = settings.OscOutputFormat == 7 ? 5 : settings.OscOutputFormat;
  format = ValidStoredEnum(format, OutputFormat::BonePoses);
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
  // Without a workspace the remembered ids keep their earlier values; with one but no selection
  // they become empty.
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
  // The callback captures this, so it must be removed before the component goes away.
  engine::Application::RemoveQuittingCallback(quitCallback_);
  SaveOnce();
}

void SettingsStore::SaveOnce() {
  if (saved_) return;
  // Set before saving, so a Save that throws is not tried again. Direct calls of Save ignore this
  // flag.
  saved_ = true;
  Save();
}

}  // namespace appweave
