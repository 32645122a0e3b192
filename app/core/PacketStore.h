// `PacketStore`: the record count at the head of a packet store, read while a writer may still
// hold the file.
#pragma once

#include <cstdint>
#include <string>

namespace appweave::PacketStore {

// The leading little-endian int32 record count. Throws IoError when the file cannot be opened,
// EndOfStreamError when it is shorter than 4 bytes.
std::int32_t ReadCount(const std::string& path);

}  // namespace appweave::PacketStore
