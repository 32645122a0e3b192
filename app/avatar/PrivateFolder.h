// Folder and file operations for data extracted from untrusted files (avatar packages), safe
// against links planted by other users: folders are private (0700) and fresh (mkdtemp), files are
// created exclusively without following links, and trees are removed through directory
// descriptors without following links. POSIX; any thread. Failures throw IoError.
#pragma once

#include <string>
#include <string_view>

namespace appweave::PrivateFolder {

// Makes path (one level; its parent must exist) as a 0700 folder, or accepts an existing one
// when it is a real folder (not a link) owned by this user that others cannot write.
void Ensure(const std::string& path);

// A new, uniquely named 0700 folder inside parent; pattern ends in "XXXXXX" (mkdtemp).
std::string MakeFresh(const std::string& parent, std::string_view pattern);

// Creates path for writing, failing when anything is there already or the last part is a link
// (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600). Returns the open descriptor; the caller closes it.
int CreateExclusive(const std::string& path);

// Removes path and everything below it without following links (a link is removed as a link).
// A missing path is not an error.
void RemoveTree(const std::string& path);

}  // namespace appweave::PrivateFolder
