#pragma once
// Writers of the files a generated take consists of. Each returns an empty string on success
// and an error text otherwise.

#include <cstdint>
#include <string>
#include <vector>

namespace clipwright::synth {

// Packet store: int32 LE record count, then per record an int32 LE length and the bytes.
std::string write_packet_store(const std::string& path, const std::vector<std::string>& records);

// TQRX stream pair: stem + ".f32" ("TQRX", int32 fpf, uint32 rows, floats) and stem + ".fids"
// ("TQRX", uint32 rows, uint32 frame ids). floats holds rows * fpf values.
std::string write_tqrx_pair(const std::string& stem, int32_t fpf, const std::vector<float>& floats,
                            const std::vector<uint32_t>& fids);

// Writes text to path as it stands.
std::string write_text_file(const std::string& path, const std::string& text);

}  // namespace clipwright::synth
