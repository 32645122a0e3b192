// Recorder of one stream: appends records to a packet store file (int32 little-endian record
// count, then per record an int32 little-endian length and the bytes). Created closed; Open
// writes 0 as the count, Close patches it. Every operation is serialised by its own lock because
// the receiving thread writes while the main thread opens and closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace appweave {

class LinkPacketStore {
 public:
  // Creates the folder of `path` when needed; opens nothing.
  explicit LinkPacketStore(std::filesystem::path path);
  ~LinkPacketStore();
  LinkPacketStore(const LinkPacketStore&) = delete;
  LinkPacketStore& operator=(const LinkPacketStore&) = delete;

  // Truncates the file and writes a record count of 0; a store already open is closed first.
  // Throws LinkIoError when the file cannot be created. Clears the held write error.
  void Open();
  // Appends one record; does nothing while closed or after a failed write (the error is held
  // until the next Open). Records longer than INT32_MAX bytes are refused as a failed write.
  void WriteRecord(std::span<const std::uint8_t> bytes);
  // Patches the record count and closes. Throws LinkIoError when a write failed since Open or
  // the patch fails. Does nothing when closed.
  void Close();

  bool IsOpen() const;
  std::int64_t RecordCount() const;
  std::optional<std::string> LastError() const;
  const std::filesystem::path& Path() const { return path_; }

 private:
  void FailLocked(const std::string& what);

  std::filesystem::path path_;
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::int64_t count_ = 0;
  std::optional<std::string> lastError_;
};

}  // namespace appweave
