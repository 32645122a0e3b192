// Little-endian reads from a datagram at offsets the caller has already bounds-checked.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace appweave::byte_reader {

// The low byte comes first: bytes 34 12 (hex) give 0x1234. Reads b[at] and b[at + 1] without a
// bounds check.
inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline float F32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::bit_cast<float>(U32(b, at));
}
// Joins two 32-bit reads, low word at the lower offset, in 64-bit variables so that the shift by
// 32 is defined.
inline double F64(std::span<const std::uint8_t> b, std::size_t at) {
  const std::uint64_t lo = U32(b, at);
  const std::uint64_t hi = U32(b, at + 4);
  return std::bit_cast<double>(lo | (hi << 32));
}

inline void PutU16(std::uint8_t* out, std::uint16_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes four bytes, lowest first, so 0x11223344 is stored as 44 33 22 11 and U32 reads it back
// unchanged.
inline void PutU32(std::uint8_t* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutF32(std::uint8_t* out, float v) { PutU32(out, std::bit_cast<std::uint32_t>(v)); }
// Needs eight writable bytes at out; the low word goes first, matching F64.
inline void PutF64(std::uint8_t* out, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  PutU32(out, static_cast<std::uint32_t>(bits));
  PutU32(out + 4, static_cast<std::uint32_t>(bits >> 32));
}

}  // namespace appweave::byte_reader
