// `AvatarPackageWriter`: writes avatar packages (for tools and tests): the entries zipped, then
// the 12-byte header in front (the signature, a u32 format number 1 and a u32 0). Each entry is
// written only when given, so tests can leave out the manifest, the index or the bundle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/avatar/AvatarPackageManifest.h"

namespace appweave {

struct AvatarPackageContents {
  std::optional<AvatarPackageManifest> manifest;
  std::optional<std::vector<uint8_t>> index;   // the index entry's bytes (see EncodeIndex)
  std::optional<std::vector<uint8_t>> bundle;  // the asset bundle (a self-contained GLB)
};

class AvatarPackageWriter {
 public:
  AvatarPackageWriter() = delete;

  static std::vector<uint8_t> EncodeManifest(const AvatarPackageManifest& manifest);
  // One text, then the i32 name count and the names.
  static std::vector<uint8_t> EncodeIndex(const std::string& indexText, const std::vector<std::string>& assetNames);
  static std::vector<uint8_t> Encode(const AvatarPackageContents& contents);
  // Throws IoError when the file cannot be written.
  static void Write(const std::string& path, const AvatarPackageContents& contents);
};

}  // namespace appweave
