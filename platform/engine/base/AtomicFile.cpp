/*
 * Replaces files by way of a temporary sibling and a rename, and reads files back under a size
 * limit. The writer's order matters: create, write, flush, close, rename, then flush the folder,
 * so the target name never points at data that has not been flushed. A real failure up to the
 * rename removes the temporary file and returns a text. The two public functions share no state,
 * only the errno formatting.
 */
#include "platform/engine/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::internal {

namespace {

// Reads errno at the moment of the call, so callers build the text before close or unlink, which
// may change errno.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Gives "." for "a.txt", "/" for "/a.txt" and "/x" for "/x/a.txt", so the result can always be
// opened as a folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Continues after short writes and interrupted calls; on false, errno still holds write's error
// for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view data,
                                const AtomicWriteOptions& options) {
  // mkstemp makes a fresh name with O_EXCL and mode 0600, so nothing can be planted there.
  std::string pattern = path + ".tmp-XXXXXX";
  // mkstemp overwrites the X characters in place, so it needs a writable buffer ending in a null
  // character.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return ErrnoText("cannot create a temporary file next to '" + path + "'");
  const std::string tempPath(name.data());

  size_t toWrite = data.size();
  // The hook acts only below the full size: for 10 bytes of data a limit of 4 writes 4 and fails,
  // while a limit of 10 writes normally.
  const bool simulateCrash = options.failAfterBytes && *options.failAfterBytes < data.size();
  if (simulateCrash) toWrite = *options.failAfterBytes;
  if (!WriteAll(fd, data.data(), toWrite)) {
    const std::string error = ErrnoText("cannot write '" + tempPath + "'");
    ::close(fd);
    ::unlink(tempPath.c_str());
    return error;
  }
  if (simulateCrash) {
    ::close(fd);
    return "write interrupted after " + std::to_string(toWrite) + " bytes";
  }
  if (::fsync(fd) != 0) {
    const std::string error = ErrnoText("cannot flush '" + tempPath + "'");
    ::close(fd);
    ::unlink(tempPath.c_str());
    return error;
  }
  // close can still report a delayed write error. The descriptor is not closed again afterwards,
  // since its number may already belong to another thread's file.
  if (::close(fd) != 0) {
    const std::string error = ErrnoText("cannot close '" + tempPath + "'");
    ::unlink(tempPath.c_str());
    return error;
  }
  // rename swaps the name in one step only within one filesystem, which is why the temporary file
  // sits beside the target. The result carries mkstemp's 0600 mode, whatever the old file had.
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    const std::string error = ErrnoText("cannot replace '" + path + "'");
    ::unlink(tempPath.c_str());
    return error;
  }
  // Make the rename itself durable; failure here does not undo the (already visible) write.
  const int dirFd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return std::string();
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes,
                                         std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = ErrnoText("cannot open '" + path + "'");
    return std::nullopt;
  }
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the file examined is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "'" + path + "' is not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    error = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = ErrnoText("cannot read '" + path + "'");
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // The size check above saw only one moment; the file may grow while it is read. Exactly
    // maxBytes is still accepted.
    if (data.size() + static_cast<size_t>(n) > maxBytes) {
      error = "'" + path + "' grew beyond " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return std::nullopt;
    }
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace engine::internal
