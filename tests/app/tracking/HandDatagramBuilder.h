// Builds hand and controller datagrams for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/tracking/ByteReader.h"
#include "app/tracking/LinkConstants.h"

namespace appweave::test_support {

// One hand as written to the wire. The defaults give a full record with identity rotations, so a
// test sets only what it is about.
struct HandRecordFields {
  std::uint8_t Side = 0;
  float Confidence = 1.0f;
  std::uint8_t JointCount = 16;
  std::uint16_t Mask = 0xffff;
  std::array<std::array<float, 4>, 16> Joints = MakeJoints();
  std::array<float, 4> Wrist = {0.0f, 0.0f, 0.0f, 1.0f};
  std::uint8_t PositionFlag = 1;
  std::array<float, 3> Position = {0.1f, 0.2f, 0.3f};

  static std::array<std::array<float, 4>, 16> MakeJoints() {
    std::array<std::array<float, 4>, 16> joints{};
    // Identity with w last; the value-initialised array alone would hold zero-length rotations.
    for (auto& j : joints) j = {0.0f, 0.0f, 0.0f, 1.0f};
    return joints;
  }
};

inline std::vector<std::uint8_t> HandDatagram(std::uint8_t version, double timestamp,
                                              const std::vector<HandRecordFields>& hands) {
  using namespace byte_reader;
  // 8 bytes of leading fields, 16 joints of 16 bytes and a 16-byte wrist make 280. Version 4
  // appends a flag byte and three floats, 13 more.
  const std::size_t recordSize = version == 4 ? 293 : 280;
  // The header is 4 magic bytes, the version, an 8-byte timestamp and the hand count. Two version
  // 3 hands give 14 + 560 = 574 bytes.
  std::vector<std::uint8_t> bytes(14 + recordSize * hands.size());
  std::memcpy(bytes.data(), link_constants::kHandDatagramMagic.data(), 4);
  bytes[4] = version;
  PutF64(&bytes[5], timestamp);
  bytes[13] = static_cast<std::uint8_t>(hands.size());
  for (std::size_t h = 0; h < hands.size(); ++h) {
    std::uint8_t* r = &bytes[14 + h * recordSize];
    const HandRecordFields& fields = hands[h];
    r[0] = fields.Side;
    PutF32(r + 1, fields.Confidence);
    r[5] = fields.JointCount;
    PutU16(r + 6, fields.Mask);
    // All 16 joints are written whatever JointCount and Mask say, so the layout stays fixed.
    for (std::size_t j = 0; j < 16; ++j) {
      for (std::size_t c = 0; c < 4; ++c) PutF32(r + 8 + 16 * j + 4 * c, fields.Joints[j][c]);
    }
    for (std::size_t c = 0; c < 4; ++c) PutF32(r + 264 + 4 * c, fields.Wrist[c]);
    if (version == 4) {
      r[280] = fields.PositionFlag;
      for (std::size_t c = 0; c < 3; ++c) PutF32(r + 281 + 4 * c, fields.Position[c]);
    }
  }
  return bytes;
}

}  // namespace appweave::test_support
