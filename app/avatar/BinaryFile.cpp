/*
 * Moves whole files between disk and memory with POSIX calls. Both directions loop because one
 * call may transfer only part of the data, and both turn errno into the text of an IoError. Write
 * syncs its temporary file before the rename, so the target's name does not switch to data still
 * waiting to be written.
 */
#include "app/avatar/BinaryFile.h"

#include "app/foundation/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "app/foundation/Errors.h"

namespace appweave::BinaryFile {

namespace {

std::string ErrorText() { return std::strerror(errno); }

using Descriptor = FileDescriptor;

}  // namespace

std::vector<uint8_t> Read(const std::string& path, uint64_t maxBytes, std::string_view what) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw IoError(std::string(what) + " '" + path + "' cannot be opened: " + ErrorText());
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw IoError(std::string(what) + " '" + path + "': " + ErrorText());
  // st_size gives a content length only for regular files; a pipe or device would defeat the size
  // check.
  if (!S_ISREG(info.st_mode)) throw IoError(std::string(what) + " '" + path + "' is not a regular file");
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > maxBytes) {
    throw InvalidDataError(std::string(what) + " '" + path + "' is larger than " + std::to_string(maxBytes) + " bytes");
  }
  // The size is fixed here, so bytes appended during the read are ignored.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError(std::string(what) + " '" + path + "' cannot be read: " + ErrorText());
    if (n == 0) break;  // shrank while being read: keep what is there
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void Write(const std::string& path, std::span<const uint8_t> bytes) {
  static std::atomic<uint64_t> counter{0};
  // Process id and counter keep names apart between processes and threads; O_EXCL fails if the
  // name exists anyway.
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) throw IoError("'" + temporary + "' cannot be created: " + ErrorText());
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because unlink may overwrite errno.
      const std::string error = ErrorText();
      ::unlink(temporary.c_str());
      throw IoError("'" + temporary + "' cannot be written: " + error);
    }
    done += static_cast<size_t>(n);
  }
  // release() gives up ownership, so the descriptor is not closed twice. If fsync fails, close is
  // skipped and the Descriptor still owns it.
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
    const std::string error = ErrorText();
    ::unlink(temporary.c_str());
    throw IoError("'" + temporary + "' cannot be written: " + error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string error = ErrorText();
    ::unlink(temporary.c_str());
    throw IoError("'" + path + "' cannot be replaced: " + error);
  }
}

}  // namespace appweave::BinaryFile
