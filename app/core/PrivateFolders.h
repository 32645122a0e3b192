// `PrivateFolders`: work folders of our own in the per-user private temporary folder, and
// deletion that never follows a link.
//
// Work folders are made like mkdtemp: a fixed prefix and six random characters, created
// atomically with mode 0700, so no other user can own, predict or pre-plant one. Deletion walks
// the tree by descriptor (openat with O_NOFOLLOW, unlinkat): a link inside the tree, or planted in
// place of the tree, is removed as a link and its target is never touched. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace appweave::PrivateFolders {

// Length of the random part of a work-folder name.
inline constexpr std::size_t kRandomLength = 6;

// Creates parent/<prefix>XXXXXX (0700) and returns its path. Throws IoError.
std::string CreateWorkFolder(const std::string& parent, std::string_view prefix);
// Whether name is prefix followed by exactly kRandomLength letters and digits.
bool MatchesWorkFolderName(std::string_view name, std::string_view prefix);
// Deletes path and everything below it without following links (a link at path is removed
// itself). A missing path is no error. Throws IoError naming the entry that could not go.
void DeleteTree(const std::string& path);
// Deletes the folders directly in parent whose names match prefix, that are real folders (not
// links) owned by this user, and that were created (or, where the file system keeps no creation
// time, last changed) before olderThan. A folder that cannot be deleted is reported to onError
// and the walk goes on. Returns the number deleted.
int DeleteStaleWorkFolders(const std::string& parent, std::string_view prefix,
                           std::chrono::system_clock::time_point olderThan,
                           const std::function<void(const std::string& folder, const std::string& error)>& onError);

}  // namespace appweave::PrivateFolders
