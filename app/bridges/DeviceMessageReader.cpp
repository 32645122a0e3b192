/*
 * Decodes primitive values from a borrowed span while position_ moves forward. The fixed-size
 * reads check the bytes left before they touch the span, and floats, vectors and quaternions are
 * built on the integer reads. A composite read that fails part way leaves position_ after the
 * parts already read.
 */
#include "app/bridges/DeviceMessageReader.h"

#include <bit>

#include "app/bridges/DeviceMessageTexts.h"
#include "app/foundation/Errors.h"

namespace appweave {

void DeviceMessageReader::Need(std::size_t count) const {
  if (count > Remaining()) throw EndOfStreamError(std::string(DeviceMessageTexts::kEndOfData));
}

std::uint8_t DeviceMessageReader::ReadByte() {
  Need(1);
  return bytes_[position_++];
}

std::uint32_t DeviceMessageReader::ReadUInt32() {
  Need(4);
  std::uint32_t value = 0;
  // The first byte is the lowest: 01 02 00 00 gives 0x0201, which is 513, whatever the byte order
  // of the machine.
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes_[position_++]) << (8 * i);
  return value;
}

std::uint64_t DeviceMessageReader::ReadUInt64() {
  Need(8);
  std::uint64_t value = 0;
  // The cast comes before the shift because a byte would otherwise be promoted to int, too narrow
  // for shifts of 32 and more.
  for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes_[position_++]) << (8 * i);
  return value;
}

float DeviceMessageReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

double DeviceMessageReader::ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

std::string DeviceMessageReader::ReadString() {
  // At most five groups of seven bits; a sixth continuation byte is malformed.
  std::uint64_t length = 0;
  // Each byte adds seven bits, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300. Shift 35 is
  // reached after five continuation bytes, before a sixth byte is read.
  for (int shift = 0;; shift += 7) {
    if (shift == 35) throw InvalidDataError(std::string(DeviceMessageTexts::kBadStringLength));
    const std::uint8_t b = ReadByte();
    length |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  // Five groups can carry 35 bits, hence the 64-bit sum and this limit to the positive int32
  // range.
  if (length > 0x7FFFFFFFu) throw InvalidDataError(std::string(DeviceMessageTexts::kBadStringLength));
  // Must precede the construction below: a length beyond the bytes left throws EndOfStreamError
  // here, before any memory is taken for it.
  Need(static_cast<std::size_t>(length));
  std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), static_cast<std::size_t>(length));
  position_ += static_cast<std::size_t>(length);
  return text;
}

engine::Vector3 DeviceMessageReader::ReadVector3() {
  const float x = ReadFloat();
  const float y = ReadFloat();
  const float z = ReadFloat();
  return {x, y, z};
}

engine::Quaternion DeviceMessageReader::ReadQuaternion() {
  const float x = ReadFloat();
  const float y = ReadFloat();
  const float z = ReadFloat();
  const float w = ReadFloat();
  return {x, y, z, w};
}

}  // namespace appweave
