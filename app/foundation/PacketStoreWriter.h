#pragma once

// Writer of one packet store: the recording file of the application.
//
// File format (all integers little-endian):
//   offset 0: int32 record count
//   offset 4: records back to back, each an int32 length n followed by n payload bytes.
// While a store is open the count field holds 0; Close patches in the number of complete records.
// This is the hand-off format with clipwright, which reads these stores with a reader of its own
// (the differences between the two readers' rules are listed in PacketStoreReader.h). Two of them
// concern what this writer writes:
//   - A take closed without records is a valid store with count 0 for PacketStoreReader, but
//     clipwright refuses a count below 1: the caller must not hand an empty take over.
//   - Records are written at any length below 2 GiB; clipwright refuses records above 64 MiB.
//
// Thread safety: every operation except IsClosed takes the writer's own lock for its whole
// duration, so a receiving thread may call WriteRecord while the main thread opens, closes and
// queries the writer. IsClosed reads an atomic flag and takes no lock.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace appweave {

class PacketStoreWriter {
 public:
  // Low-level sequential write used for all record bytes: writes up to `size` bytes of `data` to
  // the file descriptor and returns the number written, or -1 with errno set. Replaceable so that
  // a full disk or a failing device can be simulated.
  using RawWrite = std::function<long(int fd, const void* data, std::size_t size)>;

  // Stores the path and, when it has a non-empty directory part, creates that directory with its
  // parents. The file itself is neither created nor opened.
  // Throws ArgumentMissingError for an empty path, IoError when the directory cannot be created.
  explicit PacketStoreWriter(std::string path);
  virtual ~PacketStoreWriter();

  PacketStoreWriter(const PacketStoreWriter&) = delete;
  PacketStoreWriter& operator=(const PacketStoreWriter&) = delete;

  // Starts a new take: closes the current file as Close does (raising what Close raises), then
  // creates or truncates the file and writes the count placeholder 0.
  // Throws IoError (also held as LastError) when the file cannot be created or written; the
  // writer then stays closed.
  void Open();

  // Appends one record (an int32 length, then the bytes). Never throws an I/O error: a failure is
  // held as LastError and logged, and every later write is ignored until the next Open. Writes
  // while closed are ignored.
  void WriteRecord(std::span<const std::uint8_t> bytes);

  // Flushes, patches the record count and closes the file. When a write failed during the take,
  // the file is first cut back to the end of the last record that reached the file completely and
  // the count says how many records that is, so the store stays readable; the held error is then
  // raised. An error while patching or closing is held (unless one is held already) and raised.
  // Does nothing when already closed. The writer is closed afterwards in every case.
  void Close();

  // Same as Close.
  void Dispose() { Close(); }

  // Complete records written since the last Open.
  std::int32_t RecordCount() const;

  // The error of the last failed open, write or close; null when there is none.
  std::exception_ptr LastError() const;

  // True from construction until a successful Open, and again after Close. Lock-free.
  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }

  const std::string& Path() const { return path_; }

  // Replaces the low-level write (see RawWrite); an empty function restores the default.
  void SetRawWrite(RawWrite rawWrite);

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  void CloseLocked();
  // Writes the whole buffer to the file; on failure holds the error and forgets the buffer.
  bool FlushBufferLocked();
  bool WriteAllLocked(const std::uint8_t* data, std::size_t size);
  void AppendLocked(const std::uint8_t* data, std::size_t size);
  void HoldWriteError(int errorNumber);
  void PatchCountLocked();

  const std::string path_;
  mutable std::mutex lock_;
  std::int32_t recordCount_ = 0;
  std::exception_ptr lastError_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  // File offsets at which each buffered record ends, so that a failed flush can tell which of
  // them reached the file completely.
  std::vector<std::uint64_t> bufferedRecordEnds_;
  std::uint64_t fileEnd_ = 0;       // bytes that reached the file
  std::uint64_t completeEnd_ = 0;   // end of the last record that reached the file completely
  std::int32_t completeCount_ = 0;  // records that reached the file completely
  std::atomic<bool> closed_{true};
  RawWrite rawWrite_;
};

}  // namespace appweave
