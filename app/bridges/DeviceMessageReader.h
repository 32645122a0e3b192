// Little-endian binary reader over one message's bytes, the mirror of DeviceMessageWriter. Every
// read checks the bytes left first: running out throws EndOfStreamError, a string length prefix
// longer than five bytes (or a length past the end) throws InvalidDataError. Nothing is allocated
// for a length before the bytes it claims are known to be there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class DeviceMessageReader {
 public:
  explicit DeviceMessageReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ReadBool() { return ReadByte() != 0; }
  std::uint8_t ReadByte();
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
  std::uint32_t ReadUInt32();
  std::uint64_t ReadUInt64();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();
  engine::Vector3 ReadVector3();
  engine::Quaternion ReadQuaternion();

  std::size_t Remaining() const { return bytes_.size() - position_; }
  std::size_t Position() const { return position_; }

 private:
  // Throws EndOfStreamError unless count more bytes are left.
  void Need(std::size_t count) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace appweave
