// `ByteReader`: checked little-endian reading of a byte buffer held in memory (a file read whole,
// a zip entry). Every read first tests the bytes left and throws EndOfStreamError when they do
// not suffice, so no read leaves the buffer; counts taken from the data are checked with
// Require* against the bytes present (64-bit arithmetic) before anything is allocated for them.
// Strings are length-prefixed: the byte count as an unsigned integer in 7-bit groups (least
// significant first, high bit = another byte follows, at most 5 bytes), then UTF-8 bytes.
// Not thread-safe; the buffer must outlive the reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "app/foundation/Errors.h"

namespace appweave {

class ByteReader {
 public:
  // what names the input in error messages ("avatar file", "LMC1 clip", ...).
  ByteReader(std::span<const uint8_t> bytes, std::string_view what) : bytes_(bytes), what_(what) {}

  uint64_t Position() const { return position_; }
  uint64_t Size() const { return bytes_.size(); }
  uint64_t Remaining() const { return bytes_.size() - position_; }
  // Moves to an absolute offset; beyond the end throws EndOfStreamError.
  void Seek(uint64_t position);

  uint8_t ReadU8() { return Load<uint8_t>(); }
  uint16_t ReadU16() { return Load<uint16_t>(); }
  int16_t ReadI16() { return Load<int16_t>(); }
  uint32_t ReadU32() { return Load<uint32_t>(); }
  int32_t ReadI32() { return Load<int32_t>(); }
  uint64_t ReadU64() { return Load<uint64_t>(); }
  int64_t ReadI64() { return Load<int64_t>(); }
  float ReadF32() { return Load<float>(); }
  // The next count bytes (a view into the buffer).
  std::span<const uint8_t> ReadBytes(uint64_t count);
  // An unsigned integer in 7-bit groups; a sixth byte or a value above 32 bits throws
  // InvalidDataError.
  uint32_t ReadVarUInt32();
  // A length-prefixed string.
  std::string ReadString();

  // Throws EndOfStreamError unless count elements of elementSize bytes are left (count taken
  // from the data; the product is checked without overflow).
  void RequireElements(uint64_t count, uint64_t elementSize) const;
  [[noreturn]] void ThrowEnd(std::string_view detail) const;
  [[noreturn]] void ThrowInvalid(std::string_view detail) const;

 private:
  template <class T>
  T Load() {
    if (Remaining() < sizeof(T)) ThrowEnd("value");
    T value;
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    position_ += sizeof(T);
    return value;  // the project targets little-endian hosts (see README)
  }

  std::span<const uint8_t> bytes_;
  std::string what_;
  uint64_t position_ = 0;
};

}  // namespace appweave
