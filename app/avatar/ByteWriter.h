// `ByteWriter`: little-endian writing into a growing byte buffer, with in-place patching of
// values written earlier (offset tables filled in after their sections). Strings are written in
// ByteReader's length-prefixed form. Not thread-safe.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace appweave {

class ByteWriter {
 public:
  uint64_t Position() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  void Reserve(uint64_t size) { bytes_.reserve(static_cast<size_t>(size)); }

  template <class T>
  void Write(T value) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof(T));
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
  }
  // Overwrites sizeof(T) bytes at an offset already written.
  template <class T>
  void Patch(uint64_t offset, T value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof(T));
  }
  void WriteBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void WriteZeros(uint64_t count) { bytes_.resize(bytes_.size() + static_cast<size_t>(count), 0); }
  void WriteVarUInt32(uint32_t value) {
    while (value >= 0x80) {
      Write<uint8_t>(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    Write<uint8_t>(static_cast<uint8_t>(value));
  }
  void WriteString(std::string_view text) {
    WriteVarUInt32(static_cast<uint32_t>(text.size()));
    WriteBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace appweave
