/*
 * Reads a store front to back through one file descriptor and hands its contents to two callbacks.
 * StoreFile keeps the length seen at opening and the position reached, and ReadPacketStore
 * measures the count and each record length against the difference. The count callback runs before
 * the first record callback, and records are delivered as they are read. A failure in a later
 * record therefore comes after earlier ones were handed out, so the caller must collect them aside
 * until the function returns.
 */
#include "app/foundation/PacketStoreReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace appweave::internal {
namespace {

// Sequential reader over a file descriptor that knows the file length and its own position.
class StoreFile {
 public:
  explicit StoreFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno, "cannot open");
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail(errno, "cannot inspect");
    if (!S_ISREG(info.st_mode)) {
      throw IoError("packet store '" + path_ + "' is not a regular file");
    }
    // Taken once, so bytes that a writer appends after this point are not part of Remaining and do
    // not count as trailing data.
    length_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~StoreFile() { ::close(fd_); }
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  // Clamped at 0, because the unsigned subtraction would wrap to a huge value if a growing file
  // let the position pass the recorded length.
  std::uint64_t Remaining() const { return position_ < length_ ? length_ - position_ : 0; }
  std::uint64_t Position() const { return position_; }
  std::uint64_t Length() const { return length_; }

  // Reads up to `size` bytes; returns how many arrived before the end of the file.
  std::size_t Read(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd_, out + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(errno, "cannot read");
      // The file can end before length_ when it is cut after opening, so callers compare the
      // returned count with what they asked for.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    position_ += done;
    return done;
  }

  // Reads one int32; returns false when the file ends first.
  bool ReadInt32(std::int32_t& value) {
    std::uint8_t b[4];
    if (Read(b, 4) != 4) return false;
    value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
  }

  const std::string& Path() const { return path_; }

 private:
  // Closes the descriptor itself because the destructor does not run when the constructor throws.
  // Setting fd_ to -1 keeps the destructor from closing the same number again after a failed Read.
  [[noreturn]] void Fail(int errorNumber, const char* what) {
    const std::string text = std::system_category().message(errorNumber);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw IoError("packet store '" + path_ + "': " + what + ": " + text);
  }

  std::string path_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace

void ReadPacketStore(const std::string& path, const std::function<void(std::int32_t)>& onCount,
                     const std::function<void(std::vector<std::uint8_t>&&)>& onRecord) {
  StoreFile file(path);
  const std::string where = "packet store '" + path + "': ";

  std::int32_t count = 0;
  if (!file.ReadInt32(count)) {
    throw EndOfStreamError(where + "the file ends inside the record count");
  }
  // Every record needs at least its 4-byte length, so the count is bounded by the file size.
  if (count < 0 || file.Remaining() / 4 < static_cast<std::uint64_t>(count)) {
    throw InvalidDataError(where + "record count " + std::to_string(count) + " does not fit the " +
                           std::to_string(file.Remaining()) + " bytes that follow it");
  }
  onCount(count);

  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t length = 0;
    if (!file.ReadInt32(length)) {
      throw EndOfStreamError(where + "the file ends inside the length of record " +
                             std::to_string(i));
    }
    // The sign is tested first, since a negative length cast to unsigned would be huge. With 10
    // bytes left, a length of 10 passes and 11 is refused before the vector is allocated. A length
    // of 0 is valid and yields an empty record.
    if (length < 0 || static_cast<std::uint64_t>(length) > file.Remaining()) {
      throw InvalidDataError(where + "record " + std::to_string(i) + " has a length of " +
                             std::to_string(length) + " bytes but " +
                             std::to_string(file.Remaining()) + " remain");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
      throw EndOfStreamError(where + "the file ends inside record " + std::to_string(i));
    }
    onRecord(std::move(bytes));
  }

  if (file.Remaining() != 0) {
    throw InvalidDataError(where + std::to_string(file.Remaining()) +
                           " unexpected bytes follow the last of " + std::to_string(count) +
                           " records");
  }
}

}  // namespace appweave::internal
