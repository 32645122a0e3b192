// The start page's view of the release list: the releases other than the running one in
// ascending version order, the newest upgrade to another major version, and the local-service
// version range the running release declares.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/AppVersion.h"
#include "app/web/WebRecords.h"

namespace appweave::ui {

// One release with its parsed version.
struct UpdateEntry {
  AppVersion Version;
  VersionRecord Record;
  explicit UpdateEntry(VersionRecord record);
};

class UpdateChoice {
 public:
  // The running release is installedVersionText (a text that does not parse counts as 0.0.0).
  // Entries: every enabled release whose version parses and differs from the running one,
  // ascending; an enabled release whose version does not parse is logged and left out.
  static UpdateChoice Build(std::span<const VersionRecord> records, std::string_view installedVersionText);

  const UpdateEntry& installed() const { return installed_; }
  const std::vector<UpdateEntry>& entries() const { return entries_; }

  // The newest entry newer than the running release whose major number differs from the
  // running one (otherMajor) or equals it; none when there is no such entry.
  std::optional<UpdateEntry> FindLatestUpdate(bool otherMajor) const;

  bool IsDifferentFromInstalled(const UpdateEntry& entry) const;
  bool HasOtherMajor(const UpdateEntry& entry) const;
  bool HasSameMajor(const UpdateEntry& entry) const;
  bool IsNewerThanInstalled(const UpdateEntry& entry) const;

  // Sets AppState's service version range from the first record (enabled or not) whose version
  // text equals runningVersionText exactly; a bound that does not parse, or no such record,
  // keeps what was there (logged). Returns true when the record was found.
  static bool ApplyRunningRelease(std::span<const VersionRecord> records, std::string_view runningVersionText);

  // Reads a release-list reply (a JSON array of release records); none when the text is not
  // such an array. Records that are not objects are skipped.
  static std::optional<std::vector<VersionRecord>> ReadReleaseList(std::string_view json);

 private:
  explicit UpdateChoice(UpdateEntry installed) : installed_(std::move(installed)) {}
  UpdateEntry installed_;
  std::vector<UpdateEntry> entries_;
};

}  // namespace appweave::ui
