/*
 * Encodes a frame in the protobuf wire format by appending fields to a string, with each entry
 * nested as a length-prefixed message. Integers go out as varints and float arrays as packed
 * little-endian bytes.
 */
#include "tools/take_generator/wire_encoder.h"

#include <cstring>

namespace clipwright::synth {
namespace {

constexpr uint32_t kVarint = 0;
constexpr uint32_t kLengthDelimited = 2;

void put_floats_field(std::string& out, uint32_t field, const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], 4);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + static_cast<size_t>(b)] = static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
  put_bytes_field(out, field, bytes.data(), bytes.size());
}

}  // namespace

// Emits seven bits per byte, lowest first, with the top bit marking that more follow: 300 becomes
// AC 02 in hex, and 0 still takes one byte.
void put_varint(std::string& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

void put_varint_field(std::string& out, uint32_t field, uint64_t value) {
  put_varint(out, (static_cast<uint64_t>(field) << 3) | kVarint);
  put_varint(out, value);
}

void put_bytes_field(std::string& out, uint32_t field, const void* data, size_t size) {
  // The key is itself a varint: field 9 fits in one byte, while field 16 gives 130 and takes two.
  put_varint(out, (static_cast<uint64_t>(field) << 3) | kLengthDelimited);
  put_varint(out, size);
  out.append(static_cast<const char*>(data), size);
}

std::string encode_frame(const FrameRecord& frame) {
  std::string out;
  put_varint_field(out, 1, frame.frame_id);
  put_varint_field(out, 2, frame.device_time_us);
  put_varint_field(out, 3, frame.host_time_us);
  put_varint_field(out, 4, frame.sub_frame_index);
  put_varint_field(out, 5, frame.object_count);
  for (const EntryRecord& e : frame.entries) {
    // The entry is built separately because its byte length must precede its content.
    std::string entry;
    put_varint_field(entry, 1, e.obj_id);
    put_varint_field(entry, 4, e.state);
    put_varint_field(entry, 5, e.flag ? 1 : 0);
    if (!e.motion.empty()) put_floats_field(entry, 9, e.motion);
    // An empty vector omits the field entirely, whereas zero integers are still written.
    if (!e.raw_motion.empty()) put_floats_field(entry, 16, e.raw_motion);
    put_bytes_field(out, 6, entry.data(), entry.size());
  }
  return out;
}

}  // namespace clipwright::synth
