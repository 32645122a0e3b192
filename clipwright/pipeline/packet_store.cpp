#include "clipwright/pipeline/packet_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

// Records reserved up front at most (1.5 MB of list entries).
constexpr uint64_t kMaxReservedRecords = 65536;

uint32_t load_u32_le(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void store_u32_le(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Size of an open file in bytes, leaving the position at the start; -1 when it cannot be told.
int64_t stream_size(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(f);
  if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
  return static_cast<int64_t>(end);
}

int fail_closed(std::FILE* f) {
  std::fclose(f);
  return -1;
}

}  // namespace

int read_packet_store(const std::string& path, MessageList& messages) {
  const char* p = path.c_str();
  std::FILE* f = std::fopen(p, "rb");
  if (!f) {
    report_error("[clipwright] open failed: %s\n", p);
    return -1;
  }
  const int64_t size = stream_size(f);
  if (size < 0) {
    report_error("[clipwright] open failed: %s\n", p);
    return fail_closed(f);
  }
  uint8_t header[4];
  if (std::fread(header, 1, 4, f) != 4) {
    report_error("[clipwright] packets: no count header: %s\n", p);
    return fail_closed(f);
  }
  if (std::memcmp(header, "TQRX", 4) == 0) {
    report_error(
        "[clipwright] packets: this is an TQRX file, not a packet store (use the TQRX mode "
        "without --packets): %s\n",
        p);
    return fail_closed(f);
  }
  const int32_t count = static_cast<int32_t>(load_u32_le(header));
  if (count < 1) {
    report_error("[clipwright] packets: bad count header (%d): %s\n", count, p);
    return fail_closed(f);
  }
  const size_t n = static_cast<size_t>(count);
  messages.clear();
  // Every record needs at least its 4-byte length, so the file bounds the record count; the
  // reservation is capped as well, since a big file of a few large records would otherwise reserve
  // a list entry per 4 bytes. Beyond the cap the list grows with the records actually read.
  const uint64_t remaining = static_cast<uint64_t>(size) - 4;
  messages.reserve(static_cast<size_t>(
      std::min<uint64_t>({static_cast<uint64_t>(n), remaining / 4, kMaxReservedRecords})));
  uint64_t position = 4;
  for (size_t i = 0; i < n; ++i) {
    uint8_t length_bytes[4];
    if (std::fread(length_bytes, 1, 4, f) != 4) {
      report_error("[clipwright] packets: truncated at record %zu of %zu (length missing): %s\n",
                   i, n, p);
      return fail_closed(f);
    }
    position += 4;
    const uint32_t length = load_u32_le(length_bytes);
    if (length > kMaxRecordBytes) {
      report_error("[clipwright] packets: bad record length %d at record %zu: %s\n",
                   static_cast<int32_t>(length), i, p);
      return fail_closed(f);
    }
    // Check the bytes actually present before allocating the record.
    const uint64_t left = static_cast<uint64_t>(size) >= position
                              ? static_cast<uint64_t>(size) - position
                              : 0;
    Message record;
    if (length > left) {
      report_error("[clipwright] packets: truncated record %zu of %zu (expected %u bytes): %s\n",
                   i, n, length, p);
      return fail_closed(f);
    }
    record.resize(length);
    if (length > 0 && std::fread(record.data(), 1, length, f) != length) {
      report_error("[clipwright] packets: truncated record %zu of %zu (expected %u bytes): %s\n",
                   i, n, length, p);
      return fail_closed(f);
    }
    position += length;
    messages.push_back(std::move(record));
  }
  uint8_t extra;
  if (std::fread(&extra, 1, 1, f) == 1) {
    report_error(
        "[clipwright] packets: trailing bytes after %zu records (count header does not match the "
        "file): %s\n",
        n, p);
    return fail_closed(f);
  }
  std::fclose(f);
  return 0;
}

int write_packet_store(const std::string& path, const MessageList& messages) {
  const char* p = path.c_str();
  if (messages.empty() ||
      messages.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    report_error("[clipwright] packets: refusing to write %zu messages\n", messages.size());
    return -1;
  }
  std::FILE* f = std::fopen(p, "wb");
  if (!f) {
    report_error("[clipwright] open failed: %s\n", p);
    return -1;
  }
  bool ok = true;
  uint8_t word[4];
  store_u32_le(word, static_cast<uint32_t>(messages.size()));
  ok = std::fwrite(word, 1, 4, f) == 4;
  for (const Message& record : messages) {
    if (!ok) break;
    if (record.size() > kMaxRecordBytes) {
      ok = false;
      break;
    }
    store_u32_le(word, static_cast<uint32_t>(record.size()));
    ok = std::fwrite(word, 1, 4, f) == 4;
    if (ok && !record.empty())
      ok = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  }
  if (std::fclose(f) != 0) ok = false;
  if (!ok) {
    report_error("[clipwright] short write: %s\n", p);
    return -1;
  }
  return 0;
}

}  // namespace clipwright
