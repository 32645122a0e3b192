/*
 * Reads a regular file through a position kept in the object rather than in the descriptor: Seek
 * and SetPosition only change that number, and Read hands it to pread and then advances it. The
 * length is taken once, on opening, so seeks from the end use that size even if the file grows.
 */
#include "app/avatar/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/foundation/Errors.h"

namespace appweave {

FileStream::FileStream(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw IoError("'" + path + "' cannot be opened: " + std::strerror(errno));
  struct stat info {};
  // The destructor does not run when a constructor throws, so this branch has to close the
  // descriptor itself.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw IoError("'" + path + "' is not a regular file");
  }
  length_ = static_cast<int64_t>(info.st_size);
}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void FileStream::SetPosition(int64_t position) {
  if (position < 0) throw IoError("'" + path_ + "': negative position");
  position_ = position;
}

int64_t FileStream::Read(std::span<uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), position_);
    // A signal interrupted the call before it read anything, so it is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError("'" + path_ + "' cannot be read: " + std::strerror(errno));
    position_ += n;
    return n;
  }
}

int64_t FileStream::Seek(int64_t displacement, SeekOrigin origin) {
  // With a length of 100, a displacement of -10 from the end gives position 90.
  const int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? position_ : length_;
  SetPosition(base + displacement);
  return position_;
}

void FileStream::SetLength(int64_t) { throw InvalidOperationError("FileStream: the file is open for reading only"); }

void FileStream::Write(std::span<const uint8_t>) {
  throw InvalidOperationError("FileStream: the file is open for reading only");
}

}  // namespace appweave
