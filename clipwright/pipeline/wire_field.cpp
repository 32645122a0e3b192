/*
 * Decodes single protobuf wire fields from a byte range, moving the caller's pos forward as it
 * reads. read_wire_field uses read_varint for tags, varint values and payload lengths, and checks
 * sizes against end before reading or skipping.
 */
#include "clipwright/pipeline/wire_field.h"

namespace clipwright {

bool read_varint(const uint8_t* bytes, size_t end, size_t& pos, uint64_t& value) {
  uint64_t result = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= end) return false;
    const uint8_t b = bytes[pos++];
    if (i == 9) {
      if (b & 0x80) return false;
      result |= static_cast<uint64_t>(b & 1) << 63;
      value = result;
      return true;
    }
    // Seven bits per byte, lowest group first: AC 02 gives 44 + (2 << 7) = 300.
    result |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
    if (!(b & 0x80)) {
      value = result;
      return true;
    }
  }
  return false;
}

bool read_wire_field(const uint8_t* bytes, size_t end, size_t& pos, WireField& out) {
  if (pos >= end) return false;
  uint64_t tag = 0;
  if (!read_varint(bytes, end, pos, tag)) return false;
  const uint64_t number = tag >> 3;
  if (number < 1 || number > 0xffffffffull) return false;
  // Members the wire type does not use keep what out held before; type 1 is skipped without
  // storing its value.
  out.field = static_cast<uint32_t>(number);
  out.wire_type = static_cast<uint32_t>(tag & 7);
  switch (out.wire_type) {
    case 0:
      return read_varint(bytes, end, pos, out.value);
    case 1:
      if (end - pos < 8) return false;
      pos += 8;
      return true;
    case 2: {
      uint64_t length = 0;
      if (!read_varint(bytes, end, pos, length)) return false;
      // Compared with the bytes left, since pos + length could overflow.
      if (length > static_cast<uint64_t>(end - pos)) return false;
      out.offset = pos;
      out.length = length;
      pos += static_cast<size_t>(length);
      return true;
    }
    case 5:
      if (end - pos < 4) return false;
      out.value = static_cast<uint64_t>(bytes[pos]) | static_cast<uint64_t>(bytes[pos + 1]) << 8 |
                  static_cast<uint64_t>(bytes[pos + 2]) << 16 |
                  static_cast<uint64_t>(bytes[pos + 3]) << 24;
      pos += 4;
      return true;
    default:
      return false;
  }
}

}  // namespace clipwright
