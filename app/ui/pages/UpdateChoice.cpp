/*
 * Picks the releases that differ from the installed version, finds the newest one to offer, and
 * sets the service version bounds in AppState. ReadReleaseList turns JSON into the records that
 * Build and ApplyRunningRelease take. Build leaves its entries in ascending order, which
 * FindLatestUpdate relies on when it searches from the end.
 */
#include "app/ui/pages/UpdateChoice.h"

#include <algorithm>

#include "app/core/AppState.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave::ui {

namespace {

// Parses text into bound, or logs why the bound stays as it was.
void ApplyBound(const VersionRecord& record, std::string_view label, const std::string& text,
                AppVersion& bound) {
  // Parsing goes into a local, so a failed attempt cannot disturb the bound in use.
  AppVersion parsed;
  if (AppVersion::TryParse(text, parsed)) {
    bound = parsed;
    return;
  }
  engine::Debug::LogError("Start page: release " + record.Version + " has an unreadable " +
                          std::string(label) + " '" + text + "'; keeping " + bound.ToString() + ".");
}

}  // namespace

UpdateEntry::UpdateEntry(VersionRecord record)
    : Version(AppVersion::Parse(record.Version)), Record(std::move(record)) {}

UpdateChoice UpdateChoice::Build(std::span<const VersionRecord> records,
                                 std::string_view installedVersionText) {
  VersionRecord installed;
  installed.Version = std::string(installedVersionText);
  UpdateChoice choice{UpdateEntry(std::move(installed))};
  for (const VersionRecord& record : records) {
    // Disabled records are dropped before their version is read, so an unreadable one among them
    // logs nothing.
    if (!record.Enabled) continue;
    AppVersion version;
    // Tested here because the UpdateEntry constructor parses the text again with Parse, which
    // reports no result to check.
    if (!AppVersion::TryParse(record.Version, version)) {
      engine::Debug::LogError("Start page: release version '" + record.Version + "' is not a version; ignored.");
      continue;
    }
    UpdateEntry entry(record);
    // Only the installed version itself is left out; older releases stay in the list.
    if (choice.IsDifferentFromInstalled(entry)) choice.entries_.push_back(std::move(entry));
  }
  // Stable, so records with equal versions keep their list order and the backward search meets the
  // last of them first.
  std::stable_sort(choice.entries_.begin(), choice.entries_.end(),
                   [](const UpdateEntry& a, const UpdateEntry& b) { return a.Version.CompareTo(b.Version) < 0; });
  return choice;
}

// The first hit from the end is the highest match. With 2.1 installed and entries 1.9, 2.3 and
// 3.0, false gives 2.3 and true gives 3.0; with only 1.9 listed, true gives nothing, as it is not
// newer.
std::optional<UpdateEntry> UpdateChoice::FindLatestUpdate(bool otherMajor) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const bool inGroup = otherMajor ? HasOtherMajor(*it) : HasSameMajor(*it);
    if (inGroup && IsNewerThanInstalled(*it)) return *it;
  }
  return std::nullopt;
}

bool UpdateChoice::IsDifferentFromInstalled(const UpdateEntry& entry) const {
  return entry.Version.CompareTo(installed_.Version) != 0;
}
bool UpdateChoice::HasOtherMajor(const UpdateEntry& entry) const {
  return entry.Version.Major != installed_.Version.Major;
}
bool UpdateChoice::HasSameMajor(const UpdateEntry& entry) const {
  return entry.Version.Major == installed_.Version.Major;
}
bool UpdateChoice::IsNewerThanInstalled(const UpdateEntry& entry) const {
  return entry.Version.CompareTo(installed_.Version) > 0;
}

bool UpdateChoice::ApplyRunningRelease(std::span<const VersionRecord> records,
                                       std::string_view runningVersionText) {
  // Compares the texts exactly, so another spelling of the same version is not found. Enabled is
  // not looked at: a disabled release can still supply the bounds.
  const auto found = std::find_if(records.begin(), records.end(),
                                  [&](const VersionRecord& r) { return r.Version == runningVersionText; });
  if (found == records.end()) {
    engine::Debug::LogError("Start page: the running release is not in the release list; service versions stay " +
                            AppState::MinServiceVersion.ToString() + " to " + AppState::MaxServiceVersion.ToString() + ".");
    return false;
  }
  // The bounds are applied independently: if one is unreadable it keeps its value while the other
  // may change, and the result is still true.
  ApplyBound(*found, "lowest service version", found->LowestServiceVersion, AppState::MinServiceVersion);
  ApplyBound(*found, "highest service version", found->HighestServiceVersion, AppState::MaxServiceVersion);
  engine::Debug::Log("Start page: supported service versions " + AppState::MinServiceVersion.ToString() + " to " +
                     AppState::MaxServiceVersion.ToString() + ".");
  return true;
}

std::optional<std::vector<VersionRecord>> UpdateChoice::ReadReleaseList(std::string_view json) {
  using engine::internal::Json;
  // The last argument turns parse exceptions off; malformed text gives a discarded value instead,
  // tested next.
  Json parsed = Json::parse(json.begin(), json.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
  std::vector<VersionRecord> records;
  // The cap limits only the memory reserved up front; a longer list is still read in full.
  records.reserve(std::min<std::size_t>(parsed.size(), 4096));
  for (const Json& item : parsed) {
    // Array items that are not objects are skipped, so an empty result can also come from a
    // non-empty array.
    if (!item.is_object()) continue;
    VersionRecord record;
    engine::internal::ReadObject(item, record);
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace appweave::ui
