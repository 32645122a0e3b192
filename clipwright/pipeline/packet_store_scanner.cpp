/*
 * Reads a packet store front to back through one sliding buffer that grows past a block only for a
 * larger record. After open has checked the header, next is called once per counted record, the
 * caller keeping to count(), and finish then makes sure that nothing follows. All three draw their
 * bytes from fill, with begin_ to end_ marking what is read but not yet used.
 */
#include "clipwright/pipeline/packet_store_scanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "clipwright/pipeline/interrupt.h"
#include "clipwright/pipeline/packet_store.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

constexpr size_t kReadBlockBytes = size_t{4} << 20;  // 4 MiB

// Puts the value together byte by byte, whatever the host's byte order: 01 02 00 00 gives 1 + 2 *
// 256 = 513.
uint32_t load_u32_le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// pread leaves the descriptor's file position alone. Reaching the end of the file early gives
// false, with out perhaps partly filled.
bool read_at(int fd, uint64_t offset, void* out, size_t size) {
  auto* bytes = static_cast<uint8_t*>(out);
  while (size > 0) {
    const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

PacketStoreScanner::~PacketStoreScanner() {
  if (fd_ >= 0) ::close(fd_);
}

// Makes at least n unread bytes available at begin_. With begin_ 10, end_ 30 and n 50, the 20
// unread bytes move to the front and reading goes on until end_ is 50 or more.
bool PacketStoreScanner::fill(size_t n) {
  const size_t have = end_ - begin_;
  if (have >= n) return true;
  const size_t wanted = std::max(n, kReadBlockBytes);
  if (buffer_.size() < wanted) {
    std::vector<uint8_t> larger(wanted);
    if (have > 0) std::memcpy(larger.data(), buffer_.data() + begin_, have);
    buffer_.swap(larger);
  } else if (begin_ > 0 && have > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, have);
  }
  begin_ = 0;
  end_ = have;
  while (end_ < n) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // a read error counts as the end of what can be read
    end_ += static_cast<size_t>(got);
  }
  return true;
}

int PacketStoreScanner::open(const std::string& path) {
  path_ = path;
  const char* p = path.c_str();
  fd_ = ::open(p, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    report_error("[clipwright] open failed: %s\n", p);
    return -1;
  }
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    report_error("[clipwright] open failed: %s\n", p);
    return -1;
  }
  size_ = static_cast<uint64_t>(end);
  if (!fill(4)) {
    report_error("[clipwright] packets: no count header: %s\n", p);
    return -1;
  }
  const uint8_t* header = buffer_.data() + begin_;
  // Has to come before the count check, since these four letters read as a little-endian int32 are
  // a positive number and would pass as a count.
  if (std::memcmp(header, "TQRX", 4) == 0) {
    report_error(
        "[clipwright] packets: this is an TQRX file, not a packet store (use the TQRX mode "
        "without --packets): %s\n",
        p);
    return -1;
  }
  const int32_t count = static_cast<int32_t>(load_u32_le(header));
  if (count < 1) {
    report_error("[clipwright] packets: bad count header (%d): %s\n", count, p);
    return -1;
  }
  count_ = static_cast<size_t>(count);
  begin_ += 4;
  position_ = 4;
  return 0;
}

int PacketStoreScanner::next(std::span<const uint8_t>& record, uint64_t& offset) {
  if (interrupted()) return -1;
  const char* p = path_.c_str();
  const size_t i = index_;
  if (!fill(4)) {
    report_error("[clipwright] packets: truncated at record %zu of %zu (length missing): %s\n", i,
                 count_, p);
    return -1;
  }
  const uint32_t length = load_u32_le(buffer_.data() + begin_);
  begin_ += 4;
  position_ += 4;
  if (length > kMaxRecordBytes) {
    report_error("[clipwright] packets: bad record length %d at record %zu: %s\n",
                 static_cast<int32_t>(length), i, p);
    return -1;
  }
  // The bytes left in the file bound the record before the buffer grows for it.
  const uint64_t left = size_ >= position_ ? size_ - position_ : 0;
  if (length > left || !fill(length)) {
    report_error("[clipwright] packets: truncated record %zu of %zu (expected %u bytes): %s\n", i,
                 count_, length, p);
    return -1;
  }
  // The span points into buffer_, so it holds only until a later call runs fill, which may move or
  // replace the bytes.
  record = std::span<const uint8_t>(buffer_.data() + begin_, length);
  // This is where the record's bytes start, past the length: 8 for the first record (4 header + 4
  // length).
  offset = position_;
  begin_ += length;
  position_ += length;
  ++index_;
  return 0;
}

// Asks for one more byte, so here a successful fill is the failure.
int PacketStoreScanner::finish() {
  if (fill(1)) {
    report_error(
        "[clipwright] packets: trailing bytes after %zu records (count header does not match the "
        "file): %s\n",
        count_, path_.c_str());
    return -1;
  }
  return 0;
}

}  // namespace clipwright
