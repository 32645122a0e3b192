/*
 * Writes a stream's records to disk as they arrive, behind a count that is known only at the end.
 * Open reserves four bytes for that count, WriteRecord appends after them, and Close seeks back to
 * fill them in. A failed write puts the store in a held error state in which later records are
 * dropped, and Close reports that failure by throwing. The public operations that touch the file,
 * count or error take the same mutex.
 */
#include "app/tracking/LinkPacketStore.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include "app/tracking/LinkErrors.h"
#include "app/tracking/TrackingLog.h"

namespace appweave {
namespace {

// Lowest byte first whatever the host's byte order: 258 is written as 2, 1, 0, 0.
void PutLe32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

LinkPacketStore::LinkPacketStore(std::filesystem::path path) : path_(std::move(path)) {
  // The error code overload keeps a folder failure from throwing here; it surfaces when Open
  // cannot create the file.
  std::error_code error;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), error);
}

LinkPacketStore::~LinkPacketStore() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) std::fclose(file_);
}

void LinkPacketStore::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  lastError_.reset();
  count_ = 0;
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) {
    throw LinkIoError("Cannot create packet store " + path_.string() + ": " +
                      std::strerror(errno));
  }
  std::uint8_t zero[4] = {0, 0, 0, 0};
  if (std::fwrite(zero, 1, 4, file_) != 4) {
    std::fclose(file_);
    file_ = nullptr;
    throw LinkIoError("Cannot write packet store " + path_.string());
  }
}

// The caller already holds mutex_, which is not recursive, so this must not lock it.
void LinkPacketStore::FailLocked(const std::string& what) {
  lastError_ = what;
  TrackingLog::Error(what);
}

void LinkPacketStore::WriteRecord(std::span<const std::uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr || lastError_) return;
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
      count_ >= std::numeric_limits<std::int32_t>::max()) {
    FailLocked("Packet store record too large or too many records: " + path_.string());
    return;
  }
  std::uint8_t length[4];
  PutLe32(length, static_cast<std::uint32_t>(bytes.size()));
  // An empty record is valid: its length of 0 is written and it is counted.
  if (std::fwrite(length, 1, 4, file_) != 4 ||
      (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())) {
    FailLocked("Packet store write failed: " + path_.string());
    return;
  }
  // Reached only after both writes succeeded, so a record cut short is never counted.
  count_ += 1;
}

void LinkPacketStore::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (file_ == nullptr) return;
  std::uint8_t count[4];
  PutLe32(count, static_cast<std::uint32_t>(count_));
  bool ok = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(count, 1, 4, file_) == 4;
  // fclose comes first in the expression so that the file is closed even when patching failed.
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  // An earlier write error is kept, since it names the first cause.
  if (!ok && !lastError_) lastError_ = "Packet store could not be closed: " + path_.string();
  if (lastError_) throw LinkIoError(*lastError_);
}

bool LinkPacketStore::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ != nullptr;
}

std::int64_t LinkPacketStore::RecordCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

std::optional<std::string> LinkPacketStore::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

}  // namespace appweave
