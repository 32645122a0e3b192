#include "clipwright/pipeline/packet_store.h"

#include <algorithm>
#include <limits>
#include <span>

#include "clipwright/pipeline/output_file.h"
#include "clipwright/pipeline/packet_store_scanner.h"
#include "clipwright/pipeline/run_log.h"

namespace clipwright {
namespace {

// Records reserved up front at most (1.5 MB of list entries).
constexpr uint64_t kMaxReservedRecords = 65536;

void store_u32_le(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

int read_packet_store(const std::string& path, MessageList& messages) {
  PacketStoreScanner scanner;
  if (scanner.open(path) != 0) return -1;
  const size_t n = scanner.count();
  messages.clear();
  // Every record needs at least its 4-byte length, so the file bounds the record count; the
  // reservation is capped as well, since a big file of a few large records would otherwise reserve
  // a list entry per 4 bytes. Beyond the cap the list grows with the records actually read.
  const uint64_t remaining = scanner.file_size() - 4;
  messages.reserve(static_cast<size_t>(
      std::min<uint64_t>({static_cast<uint64_t>(n), remaining / 4, kMaxReservedRecords})));
  for (size_t i = 0; i < n; ++i) {
    std::span<const uint8_t> record;
    uint64_t offset = 0;
    if (scanner.next(record, offset) != 0) return -1;
    messages.emplace_back(record.begin(), record.end());
  }
  return scanner.finish();
}

int write_packet_store(const std::string& path, const MessageList& messages) {
  if (messages.empty() ||
      messages.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    report_error("[clipwright] packets: refusing to write %zu messages\n", messages.size());
    return -1;
  }
  OutputFile file(path);
  if (!file.open()) return report_output_failure(file);
  uint8_t word[4];
  store_u32_le(word, static_cast<uint32_t>(messages.size()));
  bool ok = file.write(word, 4);
  for (const Message& record : messages) {
    if (!ok) break;
    if (record.size() > kMaxRecordBytes) {
      report_error("[clipwright] short write: %s\n", path.c_str());
      return -1;
    }
    store_u32_le(word, static_cast<uint32_t>(record.size()));
    ok = file.write(word, 4) && file.write(record.data(), record.size());
  }
  if (!ok || !file.commit()) return report_output_failure(file);
  return 0;
}

}  // namespace clipwright
