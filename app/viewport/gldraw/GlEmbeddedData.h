#pragma once
// A value of two byte tables and three constants that the drawing kit carries and nothing in
// the studio reads. Create allocates both tables and fills them, byte for byte, from the kit's
// constant blocks (GlEmbeddedBlocks.h).

#include <cstdint>
#include <vector>

namespace appweave {

struct GlEmbeddedData {
  std::vector<std::uint8_t> TableA;  // 19,243 bytes
  std::vector<std::uint8_t> TableB;  // 12,731 bytes
  std::int32_t ValueA = 0;
  std::int32_t ValueB = 0;
  bool Flag = false;

  // Both tables filled, ValueA 345, ValueB 216, Flag false.
  static GlEmbeddedData Create();
};

}  // namespace appweave
