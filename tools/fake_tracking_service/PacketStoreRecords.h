// Reads every record of a packet store (int32 little-endian count, then int32 length + bytes per
// record) for replay. Every length is checked against the bytes left in the file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace appweave::fake_service {

// Returns the records; throws std::runtime_error for a missing, truncated or malformed store.
std::vector<std::string> ReadPacketStoreRecords(const std::filesystem::path& path);

}  // namespace appweave::fake_service
