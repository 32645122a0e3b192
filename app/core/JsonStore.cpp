/*
 * Replaces the workspace index on disk by writing a complete new file beside it and renaming that
 * into place. The whole text is built in memory first, then written and flushed, and the old index
 * becomes the backup just before the new one takes its name. The steps depend on their order: the
 * data must reach the device before the rename, and the folder is flushed last.
 */
#include "app/core/JsonStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/core/CoreTexts.h"
#include "app/core/Guid.h"
#include "app/core/JsonIndexWriter.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/foundation/StoragePaths.h"
#include "platform/engine/base/Application.h"

namespace appweave::JsonStore {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Takes the error number as an argument because building the message may itself change errno.
[[noreturn]] void Fail(const std::string& what, const std::string& path, int errorNumber) {
  throw IoError("Saving the workspace index: " + what + " '" + path + "': " + std::strerror(errorNumber));
}

// write may accept fewer bytes than asked: if 4 of 10 are taken, the view shrinks to the other 6
// and the loop goes on. An interrupted call is simply repeated.
void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A rename changes the folder, not the file, so flushing the file alone would not make the new
// name survive a power loss.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open the folder", folder, errno);
  const int result = ::fsync(fd);
  // Read before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (result != 0) Fail("cannot flush the folder", folder, error);
}

// Removes path if it is there; errors are ignored (the caller is already failing or done).
void RemoveQuietly(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

std::string IndexPath(const std::string& root) { return root + "/" + std::string(CoreTexts::kIndexFileName); }

std::string BackupPath(const std::string& root) { return IndexPath(root) + std::string(CoreTexts::kIndexBackupSuffix); }

// The fresh GUID gives each call its own name, which both the exclusive create and link need,
// since they fail on an existing one.
std::string NewTemporaryPath(const std::string& root) {
  return IndexPath(root) + "." + Guid::NewCompactText() + std::string(CoreTexts::kTempIndexSuffix);
}

// For 1000 takes the reservation is 4096 + 1000 * 12288 = 12,292,096 bytes. It is only a hint;
// longer text still grows the string.
std::string Serialise(const Workspace& workspace) {
  std::string text;
  // About 11 kB a take; one reservation saves the string's repeated growth.
  text.reserve(4096 + workspace.Takes.size() * 12 * 1024);
  text += kBom;
  JsonIndexWriter::Append(text, workspace);
  return text;
}

void Save(Workspace& workspace) {
  // Stamped before Serialise runs, so the written text carries the running version.
  workspace.Version = engine::Application::version();
  StoragePaths::EnsureDirectory(workspace.Root);
  // Built outside the try block: no file exists yet, so a failure here needs no cleanup.
  const std::string text = Serialise(workspace);
  const std::string index = IndexPath(workspace.Root);
  const std::string temporary = NewTemporaryPath(workspace.Root);
  const std::string linkedOld = NewTemporaryPath(workspace.Root);
  // Tells the catch block whether linkedOld exists and still waits for its rename.
  bool linked = false;
  try {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create", temporary, errno);
    try {
      WriteAll(fd, text, temporary);
      if (::fsync(fd) != 0) Fail("cannot flush", temporary, errno);
    } catch (...) {
      ::close(fd);
      throw;
    }
    // Checked because some file systems report a failed write only on close.
    if (::close(fd) != 0) Fail("cannot close", temporary, errno);

    // lstat inspects the name itself rather than a link's target. ENOENT means a first save, which
    // has no old index to back up.
    struct stat st {};
    if (::lstat(index.c_str(), &st) == 0) {
      // The backup is replaced by a rename too, so it is never missing or half-written: the old
      // index gets a second name, which then takes the backup's place.
      if (::link(index.c_str(), linkedOld.c_str()) != 0) Fail("cannot link", index, errno);
      linked = true;
      if (::rename(linkedOld.c_str(), BackupPath(workspace.Root).c_str()) != 0) {
        Fail("cannot replace the backup", BackupPath(workspace.Root), errno);
      }
      linked = false;
    } else if (errno != ENOENT) {
      Fail("cannot inspect", index, errno);
    }
    // rename swaps the name in one step, so a reader finds either the old index or the complete
    // new one.
    if (::rename(temporary.c_str(), index.c_str()) != 0) Fail("cannot replace", index, errno);
    SyncFolder(workspace.Root);
  } catch (...) {
    RemoveQuietly(temporary);
    if (linked) RemoveQuietly(linkedOld);
    throw;
  }
}

}  // namespace appweave::JsonStore
