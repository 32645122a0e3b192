// `JsonStore`: writes the workspace index so that a crash at any moment leaves either the old or
// the new index in place, with the previous index kept as a backup.
//
// Save stamps the version, writes the pretty JSON (UTF-8 with a byte-order mark) to a new
// temporary file in the root (created exclusively, never following a link), flushes it to the
// device, hard-links the current index under a temporary name and renames that over the backup,
// renames the temporary file over the index, and flushes the folder. Any failure removes the
// temporary files and propagates as IoError; the index is then as it was. Main thread only.
#pragma once

#include <string>

namespace appweave {

class Workspace;

namespace JsonStore {

void Save(Workspace& workspace);

// The index, backup and temporary-index paths of a workspace root.
std::string IndexPath(const std::string& root);
std::string BackupPath(const std::string& root);
std::string NewTemporaryPath(const std::string& root);

// What Save writes: the byte-order mark, then the pretty JSON of the workspace.
std::string Serialise(const Workspace& workspace);

}  // namespace JsonStore
}  // namespace appweave
