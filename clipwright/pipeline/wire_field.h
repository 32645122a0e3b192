#pragma once
// Reading one field of the protobuf wire format, by hand (clipwright links no protobuf library).

#include <cstddef>
#include <cstdint>

namespace clipwright {

struct WireField {
  uint32_t field = 0;      // field number (tag >> 3), 1 .. 4294967295
  uint32_t wire_type = 0;  // tag & 7: 0, 1, 2 or 5
  uint64_t value = 0;      // varint (type 0) or little-endian uint32 (type 5)
  uint64_t offset = 0;     // type 2: where the payload starts, from the start of the record
  uint64_t length = 0;     // type 2: payload length in bytes
};

// Reads a varint of at most 10 bytes from bytes[pos, end); the tenth byte must have its high bit
// clear and contributes only bit 63. Returns false when it runs past end or is too long.
bool read_varint(const uint8_t* bytes, size_t end, size_t& pos, uint64_t& value);

// Reads one field of bytes[pos, end) and moves pos past it. Returns false when the bytes end too
// early, the field number is 0 or above 2^32-1, or the wire type is 3, 4, 6 or 7; pos then marks
// where reading stopped. end lets the same call walk the payload of a nested message.
bool read_wire_field(const uint8_t* bytes, size_t end, size_t& pos, WireField& out);

}  // namespace clipwright
