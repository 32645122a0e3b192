/*
 * Reads the first four bytes of a packet store and returns them as its record count, without
 * comparing the count with the records that follow.
 */
#include "app/core/PacketStore.h"

#include <fstream>

#include "app/foundation/Errors.h"

namespace appweave::PacketStore {

std::int32_t ReadCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("cannot open the packet store '" + path + "'");
  unsigned char bytes[4] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) {
    throw EndOfStreamError("the packet store '" + path + "' ends before its record count");
  }
  // Joining the bytes by shifts makes the result independent of the host's byte order: 02 01 00 00
  // gives 258.
  const std::uint32_t raw = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
  return static_cast<std::int32_t>(raw);
}

}  // namespace appweave::PacketStore
