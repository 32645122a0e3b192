#pragma once
// Path helpers of the clipwright program. Paths are byte strings; both '/' and '\' separate.

#include <cstdint>
#include <string>

namespace clipwright {

// The path up to and including its last '/' or '\'; "" when it has neither (working directory).
std::string parent_dir(const std::string& path);
// path followed by suffix.
std::string path_with_suffix(const std::string& path, const std::string& suffix);
// Size of the file in bytes, or -1 when it cannot be opened or measured.
int64_t file_size(const std::string& path);
// The working directory, "?" when it cannot be read.
std::string current_dir();
// Stem of the packets-mode outputs: out_path without a final ".packets.bin", else without its
// extension (a '.' after the last separator), else out_path. Empty for exactly ".packets.bin".
std::string packets_output_stem(const std::string& out_path);

}  // namespace clipwright
