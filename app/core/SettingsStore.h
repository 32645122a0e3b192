// `SettingsStore`: keeps the global settings (AppState::Settings) in the preference store as
// JSON. Load runs at application load (a load-time hook): it creates the store's object, which
// survives scene loads, and reads the settings, repairing values another version may have left
// (undefined pose modes and options, output formats 6, 7 and Windows-only 11). The component
// writes the settings back when it is destroyed at the end of the run, and at quit. Main thread.
#pragma once

#include "app/foundation/StoredValue.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class AppSettings;

class SettingsStore : public engine::MonoBehaviour {
 public:
  // The JSON text of the global settings; empty by default.
  static const StoredString& Stored();

  // Creates the store's object (kept across scene loads) and loads the settings into the global
  // instance. Returns the component.
  static engine::Ref<SettingsStore> Load();
  // Reads the stored JSON into settings in place and repairs it (the steps of Load).
  static void LoadInto(AppSettings& settings);
  // Refreshes the remembered selection from the current workspace and stores the global settings.
  static void Save();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  int quitCallback_ = 0;
  bool saved_ = false;
  void SaveOnce();
};

}  // namespace appweave
