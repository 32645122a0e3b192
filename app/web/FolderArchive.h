// `FolderArchive`: a standard zip archive of one folder's files (deflated), for the diagnostics
// archive. Only the regular files directly in the folder are packed, each under its own name;
// links are neither followed nor packed, and the archive never replaces an existing file. Any
// thread.
#pragma once

#include <filesystem>

namespace appweave::FolderArchive {

// Writes the archive of `folder` to `archive`, which must not exist yet; a folder without files
// gives a valid empty archive. The archive is readable by its owner only (mode 0600, whatever the
// umask): it is written in a private folder of its own beside `archive` and moved into place
// whole. Throws IoError (naming what failed) when the folder cannot be read or the archive cannot
// be written; a half-written archive is removed.
void Write(const std::filesystem::path& folder, const std::filesystem::path& archive);

}  // namespace appweave::FolderArchive
