#pragma once
// The preference store: int, float and string values by key, kept in memory and written to the
// file "PlayerPrefs.json" in Application::persistentDataPath() on Save and at quit. The file is
// read at first use. Saving writes a temporary file in the same folder, flushes it to the device
// and renames it over the old file, so a crash or a failed write leaves the previous file whole.
// A file that cannot be read or parsed is reported as a warning and the store starts empty (the
// bad file is left in place until the next Save replaces it).
//
// A typed read of a key that holds another kind of value gives the default. Main thread only.

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Writes the store to its file atomically. Returns false (and logs an error) when the write
  // failed; the old file is then untouched.
  static bool Save();

  // Drops the in-memory store, unsaved changes included, so that the next use reads the file
  // again (what a restart of the process does). Also picks up a changed persistentDataPath.
  static void Reload();
  // The file's full path.
  static std::string FilePath();
};

}  // namespace engine
