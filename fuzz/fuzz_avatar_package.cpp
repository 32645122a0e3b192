// Entry point for the avatar package reader (AvatarPackageReader::TryOpen over an in-memory
// stream: the 12-byte header, the zip archive through a StreamWindow, the manifest and the index).
// Any input opens or gives ok false with a reason; an opened package names at most 1,000,000
// assets, each read from the input. Nothing is extracted (no files are written).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/AvatarPackageReader.h"
#include "app/avatar/MemoryStream.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = std::make_unique<appweave::MemoryStream>(std::vector<std::uint8_t>(data, data + size));
  appweave::PackageOpenResult opened = appweave::AvatarPackageReader::TryOpen(std::move(stream), "fuzz");
  if (!opened.ok) {
    Require(!opened.error.empty() && !opened.package, "a refused package has a reason and nothing else");
    return 0;
  }
  Require(opened.package->assetNames().size() <= 1000000, "more asset names than allowed");
  (void)opened.package->FindAssetName("avatar.prefab");
  (void)opened.package->HasBundle();
  (void)opened.package->manifest().ToString();
  return 0;
}
