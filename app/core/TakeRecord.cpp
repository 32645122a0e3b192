/*
 * Gives a take its default snapshots, ordered access to its data paths, and a timestamp that falls
 * back from the stored seconds to the data file's modification time.
 */
#include "app/core/TakeRecord.h"

#include <sys/stat.h>

#include "app/core/AppState.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"

namespace appweave {

TakeRecord::TakeRecord()
    : SettingsSnapshot(std::make_shared<AppSettings>()), DetailsSnapshot(std::make_shared<TakeDetails>()) {}

// The pointers lead into this record: writing through them changes its paths, and they must not
// outlive it.
std::array<std::string*, 5> TakeRecord::DataPaths() {
  return {&DataPath, &DataPath2, &DataPath3, &DataPath4, &DataPath5};
}

std::array<const std::string*, 5> TakeRecord::DataPaths() const {
  return {&DataPath, &DataPath2, &DataPath3, &DataPath4, &DataPath5};
}

std::chrono::system_clock::time_point TakeRecord::GetTimestamp() const {
  using namespace std::chrono;
  if (CreatedTime > 0) return system_clock::time_point(seconds(CreatedTime));
  // The last-write time a platform reports for a missing file: 1601-01-01 00:00 UTC.
  const system_clock::time_point missing = system_clock::time_point(seconds(-11644473600LL));
  const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
  if (!ws) return missing;
  try {
    // A refused path throws, and the catch below turns that into the same missing-file time as a
    // failed stat.
    const std::string path = StoragePaths::ResolveRelative(*ws, DataPath);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return missing;
    return system_clock::time_point(seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec));
  } catch (const std::exception&) {
    return missing;
  }
}

// Unlike a new TakeRecord, this one starts with a non-null avatar record.
ClipInfoRecord::ClipInfoRecord()
    : Details(std::make_shared<TakeDetails>()), Avatar(std::make_shared<AvatarDescriptorRecord>()) {}

}  // namespace appweave
