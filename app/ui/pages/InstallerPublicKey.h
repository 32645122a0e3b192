// The Ed25519 public key that signs the application's release installers. The key pair is the
// owner's: a build made for release sets kReleasePublicKeyHex (64 hex digits) to the public half
// (see README, "Installer signatures"). Left empty, no installer is ever downloaded or started.
#pragma once

#include <string_view>

namespace appweave::ui {

inline constexpr std::string_view kReleasePublicKeyHex = "";

}  // namespace appweave::ui
