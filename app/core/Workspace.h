// `Workspace`: the application's data folder: a root folder holding the JSON index (written by
// JsonStore::Save), a takes folder with one folder of data files per take, and an avatars folder
// with the avatar files. One workspace is current at a time (AppState::CurrentWorkspace).
//
// Every path a record stores is relative to Root with '/' separators and becomes absolute only
// through StoragePaths::ResolveRelative, which refuses paths that would leave the root. Root is
// set by whoever opens the workspace, never taken from the index. Main thread only.
//
// The members are defined by topic: Workspace.cpp (layout, files), WorkspaceIndex.cpp (create,
// load, peek), WorkspaceTakes.cpp (adding, renaming, range copies, the temporary avatar file),
// WorkspaceListings.cpp (clean-up listings).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/CoreTexts.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "app/core/TakeSideRecords.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/foundation/JsonStoredValue.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

class PacketStoreWriter;

// Base of stored objects stamped with the application version at every save.
class VersionedRecord {
 public:
  std::string Version;
};

// What a new take is made of (Workspace::AddTake).
struct NewTakeData {
  std::shared_ptr<AppSettings> Settings;
  std::shared_ptr<TakeDetails> Details;
  std::shared_ptr<AvatarDescriptorRecord> Avatar;
  std::string Name;
  // Absolute paths of existing files, or empty texts; file 1 is the recorded packet store.
  std::array<std::string, 5> DataFiles;
  std::string HandSource;
  std::shared_ptr<TakeEndpointInfo> RecordA;
  std::shared_ptr<TakeFloatSeries> RecordB;
  std::shared_ptr<TakePointSeries> RecordC;
  std::shared_ptr<TakeCaptureState> RecordD;
  std::string Reference;
};

// One entry of a clean-up listing: an absolute path and its size in bytes (a folder: everything
// below it).
struct StorageEntry {
  std::string Path;
  std::int64_t Size = 0;
  bool operator==(const StorageEntry&) const = default;
};

class Workspace : public VersionedRecord, public std::enable_shared_from_this<Workspace> {
 public:
  Workspace() = default;

  std::string Root;
  std::vector<std::shared_ptr<TakeRecord>> Takes;
  std::vector<std::shared_ptr<TakeDetails>> TakeDetailsList;
  std::vector<std::shared_ptr<AvatarDescriptorRecord>> Avatars;

  // ---- static configuration ----
  // The folders of recently opened workspaces, most recent last.
  static const JsonStoredValue<std::vector<std::string>>& RecentFolders();
  // persistentDataPath joined with the default folder name.
  static std::string DefaultFolder();
  static constexpr std::string_view IndexFileName = CoreTexts::kIndexFileName;

  // ---- layout (Workspace.cpp) ----
  std::string GetSubfolderA() const;  // takes folder
  std::string GetSubfolderB() const;  // avatars folder
  std::string GetTempAvatarPath() const;
  std::string IndexPath() const;
  // Copies source into destinationFolder under its own file name (overwriting) and returns the
  // root-relative path of the copy; the empty text for an empty source. Errors propagate.
  std::string ImportFile(const std::string& source, const std::string& destinationFolder) const;

  // ---- index (WorkspaceIndex.cpp) ----
  // A new, empty workspace saved in folder and loaded back (null when it cannot be loaded).
  // Throws IoError when folder already holds an index; save errors propagate.
  static std::shared_ptr<Workspace> Create(const std::string& folder);
  // The workspace of folder, checked and repaired; null when there is none or it is unusable
  // (logged). Records the folder as the most recent one.
  static std::shared_ptr<Workspace> Load(const std::string& folder);
  // The index as it is, without checks or repairs; null without an index. Errors propagate.
  static std::shared_ptr<Workspace> Peek(const std::string& folder);
  // Opens (or creates) folder's workspace and makes it current once the active scene unloads.
  // Throws InvalidDataError when folder holds an index that cannot be loaded.
  static void OpenForActiveScene(const std::string& folder);

  // ---- takes (WorkspaceTakes.cpp) ----
  // Adds a take (unique name, its own folder, copied files, snapshots) and saves this workspace.
  // I/O and access errors of the save remove the take again and propagate.
  std::shared_ptr<TakeRecord> AddTake(const NewTakeData& data);
  // Gives take a new, unique name and saves; an unusable name posts a warning and changes nothing.
  void RenameTake(const std::shared_ptr<TakeRecord>& take, const std::string& newName);
  // Copies the recorded frames of the store at the root-relative path whose frame ids lie in the
  // fractions [start, end] of the store's frame-id span into a new store in outputFolder; returns
  // the closed writer. An empty path or store gives an empty store. Read errors propagate.
  std::unique_ptr<PacketStoreWriter> CopyStoreRange(const std::string& relativePath, float start, float end,
                                                    const std::string& outputFolder) const;
  // The avatars folder made, a leftover temporary avatar file deleted; the temporary path.
  std::string PrepareTempAvatarPath() const;
  // Deletes the temporary avatar file if present; failures are logged, never thrown.
  void DeleteTempAvatar() const;
  // Moves the temporary avatar file to "<safe name>_<time stamp>.tqav" in the avatars folder and
  // returns its root-relative path. A missing temporary file throws.
  std::string CommitTempAvatar(const std::string& avatarName) const;

  // ---- clean-up listings (WorkspaceListings.cpp) ----
  std::vector<StorageEntry> ListUnusedAvatarFiles() const;
  std::vector<StorageEntry> ListUnusedTakeFiles() const;

  // The Names of the takes (for unique names).
  std::vector<std::string> TakeNames() const;

  static constexpr auto JsonFields() {
    using engine::JsonField;
    return std::tuple{JsonField("Version", &VersionedRecord::Version), JsonField("Takes", &Workspace::Takes),
                      JsonField("TakeDetailsList", &Workspace::TakeDetailsList),
                      JsonField("Avatars", &Workspace::Avatars)};
  }
};

namespace TakeLoader {
// Creates a take in the current workspace from the part of source between the fractions start
// and end of its recorded span (range copies of its five stores, then AddTake), with source's
// post-processing marks. The copies live in a private work folder deleted on every path.
std::shared_ptr<TakeRecord> CutTake(const TakeRecord& source, std::shared_ptr<TakeDetails> details,
                                    std::shared_ptr<AvatarDescriptorRecord> avatar, const std::string& name,
                                    float start, float end);
}  // namespace TakeLoader

}  // namespace appweave
