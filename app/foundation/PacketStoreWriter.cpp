/*
 * Appends length-prefixed records through a memory buffer and fixes up the count at the start of
 * the file when the take is closed. Open writes a zero count, WriteRecord fills the buffer or
 * writes large records directly, and CloseLocked flushes, patches the count, syncs and closes.
 * Alongside, fileEnd_ follows the bytes that reached the file, while completeEnd_ and
 * completeCount_ follow the whole records among them. After a failed write those two decide where
 * the file is cut and which count it gets. Methods ending in Locked, and HoldWriteError, expect
 * the caller to hold lock_.
 */
#include "app/foundation/PacketStoreWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "app/foundation/Errors.h"
#include "app/foundation/FoundationLog.h"

namespace appweave {
namespace {

long DefaultRawWrite(int fd, const void* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}

// Shifts the unsigned form so the byte order does not depend on the host; 258 becomes the bytes 2,
// 1, 0, 0.
void PutInt32Le(std::uint8_t* out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(u);
  out[1] = static_cast<std::uint8_t>(u >> 8);
  out[2] = static_cast<std::uint8_t>(u >> 16);
  out[3] = static_cast<std::uint8_t>(u >> 24);
}

std::string ErrorText(int errorNumber) { return std::system_category().message(errorNumber); }

}  // namespace

PacketStoreWriter::PacketStoreWriter(std::string path) : path_(std::move(path)) {
  if (path_.empty()) throw ArgumentMissingError("PacketStoreWriter: path is missing");
  const std::filesystem::path directory = std::filesystem::path(path_).parent_path();
  if (!directory.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
      throw IoError("PacketStoreWriter: cannot create folder '" + directory.string() +
                    "': " + ec.message());
    }
  }
  rawWrite_ = DefaultRawWrite;
}

// An error raised by this last Close is lost to the caller, so code that must know whether the
// take was stored has to call Close itself first.
PacketStoreWriter::~PacketStoreWriter() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; the error was already held and logged where it happened.
  }
}

// The replacement also carries the count placeholder in Open, but not the final count, which
// PatchCountLocked writes with pwrite. It is called with lock_ held, so it must not call back into
// methods of this writer that take the lock.
void PacketStoreWriter::SetRawWrite(RawWrite rawWrite) {
  std::lock_guard<std::mutex> guard(lock_);
  rawWrite_ = rawWrite ? std::move(rawWrite) : RawWrite(DefaultRawWrite);
}

// Includes records still waiting in the buffer; after a failed write it falls back to those that
// reached the file whole.
std::int32_t PacketStoreWriter::RecordCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return recordCount_;
}

std::exception_ptr PacketStoreWriter::LastError() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastError_;
}

void PacketStoreWriter::Open() {
  std::lock_guard<std::mutex> guard(lock_);
  // If this throws, the writer is already marked closed, so a second Open gets past this line and
  // clears the held error.
  CloseLocked();  // raises a held error of the previous take without opening a new file

  recordCount_ = 0;
  lastError_ = nullptr;
  buffer_.clear();
  bufferedRecordEnds_.clear();
  fileEnd_ = 0;
  completeEnd_ = 0;
  completeCount_ = 0;

  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int errorNumber = errno;
    IoError error("PacketStoreWriter: cannot open '" + path_ + "': " + ErrorText(errorNumber));
    lastError_ = std::make_exception_ptr(error);
    throw error;
  }
  std::uint8_t placeholder[4];
  PutInt32Le(placeholder, 0);
  if (!WriteAllLocked(placeholder, sizeof placeholder)) {
    // Saved before close, which may overwrite errno.
    const int errorNumber = errno;
    ::close(fd_);
    fd_ = -1;
    IoError error("PacketStoreWriter: cannot write '" + path_ + "': " + ErrorText(errorNumber));
    lastError_ = std::make_exception_ptr(error);
    throw error;
  }
  // The end is now 4, just behind the count field, so a take whose first record fails is cut back
  // to an empty store and not to an empty file.
  completeEnd_ = fileEnd_;
  buffer_.reserve(kBufferSize);
  // Set last, so that a failure above leaves the writer closed and WriteRecord keeps ignoring
  // records.
  closed_.store(false, std::memory_order_release);
}

void PacketStoreWriter::WriteRecord(std::span<const std::uint8_t> bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  if (closed_.load(std::memory_order_relaxed) || lastError_) return;
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 4) {
    // The records buffered before it are complete: keep them before giving up on the take.
    if (FlushBufferLocked()) HoldWriteError(EFBIG);
    return;
  }
  std::uint8_t length[4];
  PutInt32Le(length, static_cast<std::int32_t>(bytes.size()));
  const std::size_t recordSize = 4 + bytes.size();

  // Flushes first when the record would not fit: with 60000 bytes buffered, a 6000-byte payload
  // makes 66004, above 65536. If the flush fails, the error is already held and this record is
  // dropped.
  if (buffer_.size() + recordSize > kBufferSize && !FlushBufferLocked()) return;
  if (recordSize > kBufferSize) {
    // Too large to buffer: the buffer is empty now, so write the record straight through.
    if (!WriteAllLocked(length, 4) || !WriteAllLocked(bytes.data(), bytes.size())) {
      HoldWriteError(errno);
      return;
    }
    ++recordCount_;
    // Everything earlier was flushed above, so all counted records are in the file. If the payload
    // write fails instead, completeEnd_ still lies before this record's length field, and closing
    // cuts both off.
    completeCount_ = recordCount_;
    completeEnd_ = fileEnd_;
    return;
  }
  AppendLocked(length, 4);
  AppendLocked(bytes.data(), bytes.size());
  // The offset is where the record will end once flushed. In a new store fileEnd_ is 4, so
  // payloads of 10 and 6 bytes end at 18 and 28.
  bufferedRecordEnds_.push_back(fileEnd_ + buffer_.size());
  ++recordCount_;
}

void PacketStoreWriter::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  CloseLocked();
}

void PacketStoreWriter::CloseLocked() {
  if (closed_.load(std::memory_order_relaxed)) return;

  std::exception_ptr closeError;
  try {
    // The result can be ignored because a failed flush sets lastError_, which makes
    // PatchCountLocked truncate the file.
    if (!lastError_) FlushBufferLocked();
    PatchCountLocked();
    // A close that reports success must survive a power loss: the records and the patched count
    // reach the device before the store counts as closed.
    if (::fsync(fd_) != 0) {
      throw IoError("PacketStoreWriter: cannot sync '" + path_ + "': " + ErrorText(errno));
    }
  } catch (const IoError&) {
    closeError = std::current_exception();
  }
  // Runs even after a failed patch or sync so the descriptor is released; the earlier error takes
  // precedence over one from close.
  if (::close(fd_) != 0 && !closeError) {
    closeError = std::make_exception_ptr(
        IoError("PacketStoreWriter: cannot close '" + path_ + "': " + ErrorText(errno)));
  }
  fd_ = -1;
  buffer_.clear();
  bufferedRecordEnds_.clear();
  // The state is reset before anything is raised, so a repeated Close returns at once and does not
  // raise the same error again.
  closed_.store(true, std::memory_order_release);

  if (closeError) {
    if (!lastError_) lastError_ = closeError;
    std::rethrow_exception(closeError);
  }
  if (lastError_) std::rethrow_exception(lastError_);
}

void PacketStoreWriter::PatchCountLocked() {
  if (lastError_) {
    // A write failed: drop any partial record behind the complete ones so the store stays valid.
    if (::ftruncate(fd_, static_cast<off_t>(completeEnd_)) != 0) {
      throw IoError("PacketStoreWriter: cannot truncate '" + path_ + "': " + ErrorText(errno));
    }
    recordCount_ = completeCount_;
  }
  std::uint8_t count[4];
  PutInt32Le(count, recordCount_);
  std::size_t done = 0;
  while (done < sizeof count) {
    // Writes at an explicit offset from 0, independent of the sequential position at the end of
    // the records.
    const ssize_t n = ::pwrite(fd_, count + done, sizeof count - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw IoError("PacketStoreWriter: cannot write the count of '" + path_ +
                    "': " + ErrorText(n < 0 ? errno : EIO));
    }
    done += static_cast<std::size_t>(n);
  }
}

bool PacketStoreWriter::FlushBufferLocked() {
  if (buffer_.empty()) return true;
  const bool ok = WriteAllLocked(buffer_.data(), buffer_.size());
  // Saved at once, before the bookkeeping below can change errno.
  const int errorNumber = errno;
  if (ok) {
    completeCount_ += static_cast<std::int32_t>(bufferedRecordEnds_.size());
    completeEnd_ = fileEnd_;
  } else {
    // Ends are in ascending order, so the first one beyond fileEnd_ stops the search. With ends 18
    // and 28 and 23 bytes in the file, one record counts and completeEnd_ becomes 18.
    for (const std::uint64_t end : bufferedRecordEnds_) {
      if (end > fileEnd_) break;
      ++completeCount_;
      completeEnd_ = end;
    }
  }
  buffer_.clear();
  bufferedRecordEnds_.clear();
  // Must follow the loop above, because HoldWriteError copies completeCount_ into recordCount_.
  if (!ok) HoldWriteError(errorNumber);
  return ok;
}

bool PacketStoreWriter::WriteAllLocked(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const long n = rawWrite_(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // a device that accepts nothing would otherwise loop forever
      return false;
    }
    const auto written = static_cast<std::size_t>(n);
    // Advanced after each partial write, so on failure fileEnd_ still tells exactly how far the
    // data got.
    fileEnd_ += written;
    data += written;
    size -= written;
  }
  return true;
}

// WriteRecord has made sure that the length and payload fit in kBufferSize, which Open reserved,
// so appending does not reallocate.
void PacketStoreWriter::AppendLocked(const std::uint8_t* data, std::size_t size) {
  buffer_.insert(buffer_.end(), data, data + size);
}

// Sets the error that makes WriteRecord ignore further records; it does not throw it, and
// CloseLocked raises it later.
void PacketStoreWriter::HoldWriteError(int errorNumber) {
  const std::string text = ErrorText(errorNumber);
  lastError_ = std::make_exception_ptr(
      IoError("PacketStoreWriter: write to '" + path_ + "' failed: " + text));
  recordCount_ = completeCount_;
  internal::LogError("Packet store '" + path_ +
                     "': write failed, later records are dropped: " + text);
}

}  // namespace appweave
