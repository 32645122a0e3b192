#pragma once
// Packet store files: a little-endian int32 record count (at least 1), then per record a uint32
// byte length (at most 64 MiB) and the record bytes; nothing after the last record.
// The records are serialized ObjsFrame messages. These two functions hold a whole store in
// memory as a message list (for tools and tests); the program itself reads and writes stores in
// passes (input_store.h, splice.h) and never holds the records.

#include <cstdint>
#include <string>
#include <vector>

namespace clipwright {

using Message = std::vector<uint8_t>;
using MessageList = std::vector<Message>;

inline constexpr uint32_t kMaxRecordBytes = 67108864;  // 64 MiB

// Reads the whole store at path into messages (cleared first). Every count and length is checked
// against the bytes actually in the file before anything is allocated; a short file, a bad count,
// an oversized record or trailing bytes fail. Returns 0, or -1 after report_error().
int read_packet_store(const std::string& path, MessageList& messages);

// Writes messages as a packet store at path, which appears only when complete (output_file.h).
// An empty list or more than INT32_MAX records is refused without touching the file. Returns 0,
// or -1 after report_error().
int write_packet_store(const std::string& path, const MessageList& messages);

}  // namespace clipwright
