/*
 * Moves a bounds-checked cursor over the buffer. Sizes and offsets are tested before position_
 * changes, so a refused Seek or ReadBytes leaves it in place. ReadString chains ReadVarUInt32 and
 * ReadBytes, and errors report the current offset.
 */
#include "app/avatar/ByteReader.h"

namespace appweave {

void ByteReader::Seek(uint64_t position) {
  if (position > bytes_.size()) ThrowEnd("offset " + std::to_string(position));
  position_ = position;
}

std::span<const uint8_t> ByteReader::ReadBytes(uint64_t count) {
  if (count > Remaining()) ThrowEnd(std::to_string(count) + " bytes");
  const auto view = bytes_.subspan(static_cast<size_t>(position_), static_cast<size_t>(count));
  position_ += count;
  return view;
}

uint32_t ByteReader::ReadVarUInt32() {
  uint64_t value = 0;
  for (int group = 0; group < 5; ++group) {
    const uint8_t b = ReadU8();
    // The fifth group starts at bit 28 and can reach bit 34, hence the 64-bit value. Bytes AC 02
    // give 44 + (2 << 7) = 300.
    value |= static_cast<uint64_t>(b & 0x7F) << (7 * group);
    if ((b & 0x80) == 0) {
      if (value > UINT32_MAX) ThrowInvalid("length prefix above 32 bits");
      return static_cast<uint32_t>(value);
    }
  }
  ThrowInvalid("length prefix longer than 5 bytes");
}

std::string ByteReader::ReadString() {
  const uint32_t length = ReadVarUInt32();
  const auto bytes = ReadBytes(length);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void ByteReader::RequireElements(uint64_t count, uint64_t elementSize) const {
  // Dividing avoids overflow in count * elementSize: with 10 bytes left and size 4, 10 / 4 = 2, so
  // 3 elements throw.
  if (elementSize != 0 && count > Remaining() / elementSize) {
    ThrowEnd(std::to_string(count) + " elements of " + std::to_string(elementSize) + " bytes");
  }
}

void ByteReader::ThrowEnd(std::string_view detail) const {
  throw EndOfStreamError(what_ + ": ends before " + std::string(detail) + " at offset " + std::to_string(position_) +
                         " (" + std::to_string(bytes_.size()) + " bytes)");
}

void ByteReader::ThrowInvalid(std::string_view detail) const {
  throw InvalidDataError(what_ + ": " + std::string(detail) + " at offset " + std::to_string(position_));
}

}  // namespace appweave
