// Whole-file reading and writing of the avatar's binary files. Reading refuses a file larger
// than the caller's limit before allocating for it; writing goes to a new temporary file beside
// the target that is renamed over it when complete, so a file under the target's name is always
// whole. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace appweave::BinaryFile {

// The file's bytes. A missing or unreadable file throws IoError; one larger than maxBytes throws
// InvalidDataError (what names the kind of file in the messages).
std::vector<uint8_t> Read(const std::string& path, uint64_t maxBytes, std::string_view what);

// Replaces the file at path with bytes. Failures throw IoError and leave the target as it was.
void Write(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace appweave::BinaryFile
