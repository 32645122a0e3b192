#pragma once
// Reads a packet store record by record through one read buffer, checking the format as it goes:
// a little-endian int32 record count (at least 1), then per record a uint32 length (at most
// 64 MiB) and the record bytes, nothing after the last record. Only the record being handed out
// is held (the buffer grows to the longest record, a few MiB otherwise), so a store of any size
// can be walked in bounded memory; the file stays open for later passes (pread at an offset).
// The messages are those of read_packet_store (packet_store.h), in the same order of checks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace clipwright {

class PacketStoreScanner {
 public:
  PacketStoreScanner() = default;
  ~PacketStoreScanner();
  PacketStoreScanner(const PacketStoreScanner&) = delete;
  PacketStoreScanner& operator=(const PacketStoreScanner&) = delete;

  // Opens path and reads the count header. Returns 0, or -1 after report_error() (open failed,
  // no count header, a TQRX file, a count below 1).
  int open(const std::string& path);

  const std::string& path() const { return path_; }
  // The record count of the header, the size of the file in bytes, the open descriptor.
  size_t count() const { return count_; }
  uint64_t file_size() const { return size_; }
  int fd() const { return fd_; }

  // The next record: its bytes (valid until the next call) and the file offset of its first
  // byte. Returns 0, or -1 after report_error() (a missing length, an oversized length, a short
  // record) or after interrupted() reported a stop. Precondition: fewer than count() taken.
  int next(std::span<const uint8_t>& record, uint64_t& offset);

  // After the last record: fails (report_error, -1) when the file holds another byte.
  int finish();

 private:
  // Makes n bytes available from begin_ (growing the buffer to n when needed); false at the end
  // of the file before n bytes.
  bool fill(size_t n);

  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
  size_t count_ = 0;
  size_t index_ = 0;
  uint64_t position_ = 0;  // file offset of buffer_[begin_]
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

// Reads exactly size bytes at offset of fd into out. False on an error or the end of the file.
bool read_at(int fd, uint64_t offset, void* out, size_t size);

}  // namespace clipwright
