/*
 * Draws 16 random bytes, stamps the version and variant bits into them and prints them as hex,
 * keeping no state between calls.
 */
#include "app/core/Guid.h"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <random>

namespace appweave::Guid {
namespace {

std::array<std::uint8_t, 16> RandomBytes() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    // getrandom may deliver fewer bytes than asked, so each pass continues at offset got.
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < bytes.size()) {
    // No system randomness (should not happen on Linux): fall back to the library's device.
    std::random_device device;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Only the low six bits stay random, so this byte's first digit is 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return bytes;
}

std::string Format(bool separators) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto bytes = RandomBytes();
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits.
    if (separators && (i == 4 || i == 6 || i == 8 || i == 10)) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace

std::string NewText() { return Format(true); }
std::string NewCompactText() { return Format(false); }

}  // namespace appweave::Guid
