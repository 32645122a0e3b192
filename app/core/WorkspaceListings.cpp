// The clean-up listings: files of the workspace that no record refers to. Links are neither
// followed nor listed as folders (a link is an entry of its own size).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "app/core/CoreTexts.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// Taking unsigned char matters: std::tolower is undefined for negative values, which plain char
// can hold for non-ASCII bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Full paths compared without regard to case: lower-cased key -> the path as found.
using PathSet = std::map<std::string, fs::path>;

// Works on the text of the path without resolving links, so it also suits files that no longer
// exist. "/w/Takes/./A" and "/w/takes/a" get the same key.
std::string Key(const fs::path& path) { return Lower(fs::absolute(path).lexically_normal().string()); }

bool HasText(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

// Adds the path a record names. One the loader refuses (absolute, or stepping out of the workspace
// and back in) is still taken as written: whatever a record names is never offered for deletion.
void AddResolved(const Workspace& ws, const std::string& stored, PathSet& into) {
  fs::path path;
  try {
    path = fs::absolute(StoragePaths::ResolveRelative(ws, stored)).lexically_normal();
  } catch (const InvalidDataError&) {
    // Backslashes become '/' first, so the separators also count where '\' is an ordinary
    // character. With Root "/data/ws", the stored text "..\other\a.bin" becomes
    // "/data/other/a.bin".
    std::string cleaned(stored);
    std::replace(cleaned.begin(), cleaned.end(), '\\', '/');
    const fs::path named(cleaned);
    path = fs::absolute(named.is_absolute() ? named : fs::path(ws.Root) / named).lexically_normal();
  }
  // When two spellings share a key, emplace keeps the path found first.
  into.emplace(Key(path), path);
}

std::int64_t TreeSize(const fs::path& folder) {
  std::int64_t total = 0;
  for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    // The link test is needed because is_regular_file follows links and would count the target's
    // size.
    if (!it->is_symlink() && it->is_regular_file()) total += static_cast<std::int64_t>(it->file_size());
  }
  return total;
}

std::vector<StorageEntry> Sorted(std::vector<StorageEntry> entries) {
  // Directory iteration has no defined order; sorting by path makes the listing repeatable.
  std::sort(entries.begin(), entries.end(), [](const StorageEntry& a, const StorageEntry& b) { return a.Path < b.Path; });
  return entries;
}

std::int64_t EntrySize(const fs::directory_entry& entry) {
  // file_size would follow the link and throw if its target is gone, so a link counts as 0 bytes.
  if (entry.is_symlink()) return 0;
  return static_cast<std::int64_t>(entry.file_size());
}

}  // namespace

// Gathers the avatar files named by the avatar list and by the takes' snapshots, then lists the
// files directly in the avatars folder that have the avatar extension and are not among them. A
// snapshot alone is enough to keep a file off the list.
std::vector<StorageEntry> Workspace::ListUnusedAvatarFiles() const {
  const fs::path folder = GetSubfolderB();
  std::error_code ec;
  // The error_code form answers false instead of throwing, so a missing folder gives an empty
  // listing.
  if (!fs::is_directory(folder, ec)) return {};
  PathSet referenced;
  const auto add = [&](const AvatarDescriptorRecord* d) {
    if (d != nullptr && HasText(d->avatarFilePath)) AddResolved(*this, d->avatarFilePath, referenced);
  };
  for (const auto& avatar : Avatars) add(avatar.get());
  for (const auto& take : Takes) add(take ? take->AvatarSnapshot.get() : nullptr);
  const std::string extension = Lower(std::string(CoreTexts::kAvatarFileExtension));
  std::vector<StorageEntry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    // A link to a folder passes this test and is then judged by its extension like a file.
    if (entry.is_directory() && !entry.is_symlink()) continue;
    if (Lower(entry.path().extension().string()) != extension) continue;
    if (referenced.contains(Key(entry.path()))) continue;
    entries.push_back(StorageEntry{entry.path().string(), EntrySize(entry)});
  }
  return Sorted(std::move(entries));
}

// Collects the data files the takes name and their parent folders, then lists in two passes: first
// whole folders under the takes folder that are not such a parent, then unreferenced files inside
// the parent folders.
std::vector<StorageEntry> Workspace::ListUnusedTakeFiles() const {
  const fs::path folder = GetSubfolderA();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return {};
  PathSet files;
  for (const auto& take : Takes) {
    if (!take) continue;
    for (const std::string* path : std::as_const(*take).DataPaths()) {
      if (!path->empty()) AddResolved(*this, *path, files);
    }
  }
  PathSet dirs;
  // Several files of one take share a parent, and the keyed map keeps that folder once, so the
  // second pass scans it once.
  for (const auto& [key, file] : files) dirs.emplace(Key(file.parent_path()), file.parent_path());
  std::vector<StorageEntry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!entry.is_directory() || entry.is_symlink()) continue;
    if (dirs.contains(Key(entry.path()))) continue;
    entries.push_back(StorageEntry{entry.path().string(), TreeSize(entry.path())});
  }
  const std::string suffix = Lower(std::string(CoreTexts::kTakeFileSuffix));
  for (const auto& [key, real] : dirs) {
    // A record may name a file whose folder is gone; without this test directory_iterator would
    // throw and end the listing.
    if (!fs::is_directory(real, ec)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(real)) {
      if (entry.is_directory() && !entry.is_symlink()) continue;
      const std::string name = Lower(entry.path().filename().string());
      // Within a folder in use, only names ending in the take suffix are candidates; other files
      // there are not listed.
      if (!name.ends_with(suffix)) continue;
      if (files.contains(Key(entry.path()))) continue;
      entries.push_back(StorageEntry{entry.path().string(), EntrySize(entry)});
    }
  }
  return Sorted(std::move(entries));
}

}  // namespace appweave
