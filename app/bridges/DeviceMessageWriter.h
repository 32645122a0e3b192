// Little-endian binary writer over a growable byte buffer: the primitive encodings of the device
// messages (no alignment, no padding). Strings are a base-128 varint byte count and UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class DeviceMessageWriter {
 public:
  void WriteBool(bool value) { bytes_.push_back(value ? 1 : 0); }
  void WriteByte(std::uint8_t value) { bytes_.push_back(value); }
  void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
  void WriteUInt32(std::uint32_t value);
  void WriteUInt64(std::uint64_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  void WriteString(std::string_view text);
  void WriteVector3(engine::Vector3 v);
  void WriteQuaternion(engine::Quaternion q);

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }
  void Clear() { bytes_.clear(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace appweave
