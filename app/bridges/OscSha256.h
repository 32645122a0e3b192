// `OscSha256`: SHA-256 of a byte string, for the bone-name digest the status text compares with
// a receiver's report. (No other digest is needed, so the project carries no crypto library.)
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace appweave::OscSha256 {

std::array<std::uint8_t, 32> Digest(std::span<const std::uint8_t> data);

}  // namespace appweave::OscSha256
