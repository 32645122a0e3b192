// `OscEncoder`: a growable byte buffer that writes the OSC 1.0 layout: strings as strict UTF-8
// with one to four NULs of padding, int32 and float32 big-endian, raw bytes. The buffer only
// grows (to the larger of the needed length and the old length plus 2048 bytes) and is reused
// after Reset, so composing a message allocates nothing once the buffer is large enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace appweave {

class OscEncoder {
 public:
  // Buffers refuse to grow to this many bytes or more.
  static constexpr std::size_t kMaxLength = 2147481600u;

  explicit OscEncoder(std::size_t initialCapacity = 4096) : buffer_(initialCapacity) {}

  void Reset() { length_ = 0; }
  std::size_t Length() const { return length_; }
  const std::uint8_t* Data() const { return buffer_.data(); }
  std::uint8_t* MutableData() { return buffer_.data(); }
  std::size_t Capacity() const { return buffer_.size(); }

  // Strict UTF-8 text; a NUL character throws OscArgumentError, an ill-formed sequence
  // InvalidDataError. Nothing is written on refusal.
  void AppendString(std::string_view text);
  // ASCII characters written as a string (the type-tag strings), not validated.
  void AppendChars(std::string_view chars);
  void AppendInt32(std::int32_t value);
  void AppendFloat32(float value);
  void AppendBytes(std::span<const std::uint8_t> bytes);
  // Overwrites 4 bytes at offset (big-endian); offset + 4 must not exceed Length().
  void PatchInt32(std::size_t offset, std::int32_t value);

  // The OSC size of a string of byteCount bytes: bytes plus 1, rounded up to a multiple of 4.
  static constexpr std::size_t PaddedSize(std::size_t byteCount) { return (byteCount + 4) & ~std::size_t{3}; }
  // True when text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
  static bool IsValidUtf8(std::string_view text);

 private:
  // Makes room for extra more bytes; throws OscOverflowError past kMaxLength.
  void Reserve(std::size_t extra);
  void PutPaddedText(std::string_view text);

  std::vector<std::uint8_t> buffer_;
  std::size_t length_ = 0;
};

}  // namespace appweave
