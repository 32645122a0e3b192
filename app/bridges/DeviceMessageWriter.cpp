/*
 * Appends primitive values to one byte buffer, lowest byte first on any machine. Floats and
 * doubles go out as their bit patterns, so they survive a round trip exactly, and vectors and
 * quaternions as their components in x, y, z, w order. DeviceMessageReader must read the values in
 * the order they were written, as no tags separate them.
 */
#include "app/bridges/DeviceMessageWriter.h"

#include <bit>
#include <utility>

namespace appweave {

void DeviceMessageWriter::WriteUInt32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void DeviceMessageWriter::WriteUInt64(std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void DeviceMessageWriter::WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

void DeviceMessageWriter::WriteDouble(double value) { WriteUInt64(std::bit_cast<std::uint64_t>(value)); }

void DeviceMessageWriter::WriteString(std::string_view text) {
  auto length = static_cast<std::uint32_t>(text.size());
  // Emits seven bits at a time, with the high bit set while more follow; the cast drops the bits
  // above the low eight. A length of 300 gives AC, then 02.
  while (length >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(length | 0x80));
    length >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(length));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void DeviceMessageWriter::WriteVector3(engine::Vector3 v) {
  WriteFloat(v.x);
  WriteFloat(v.y);
  WriteFloat(v.z);
}

void DeviceMessageWriter::WriteQuaternion(engine::Quaternion q) {
  WriteFloat(q.x);
  WriteFloat(q.y);
  WriteFloat(q.z);
  WriteFloat(q.w);
}

}  // namespace appweave
