// SystemInfo::deviceUniqueIdentifier: the machine id, keyed-hashed for this application.
#include <sodium.h>

#include <array>
#include <fstream>
#include <string>

#include "platform/engine/base/SystemInfo.h"

namespace engine {

namespace {

// The key of the hash: what makes this application's identifier its own.
constexpr std::string_view kApplicationKey = "appweave device identifier v1";

// Returns the first line of the first file that opens and has a non-empty one, or an empty string,
// for which the caller substitutes the device name.
std::string ReadMachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) return line;
  }
  return std::string();
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
  // Computed once, on the first call; later changes to its inputs show only after a restart.
  static const std::string identifier = [] {
    std::string machine = ReadMachineId();
    if (machine.empty()) machine = "host:" + deviceName();
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
    std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES> key{};
    // Hashing the text gives a key of exactly the length the HMAC requires.
    crypto_hash_sha256(key.data(), reinterpret_cast<const unsigned char*>(kApplicationKey.data()),
                       kApplicationKey.size());
    crypto_auth_hmacsha256(mac.data(), reinterpret_cast<const unsigned char*>(machine.data()), machine.size(),
                           key.data());
    // Only the first 20 MAC bytes are used: 40 hex digits plus the terminating zero fill 41 chars,
    // and the returned string drops the zero.
    std::array<char, 41> hex{};
    sodium_bin2hex(hex.data(), hex.size(), mac.data(), 20);
    return std::string(hex.data(), 40);
  }();
  return identifier;
}

}  // namespace engine
