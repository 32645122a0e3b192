// `AvatarPackageReader`: opens avatar package files: a 12-byte header (the signature, then 8 bytes
// the reader does not use) and a zip archive from byte 12 to the end. Worker thread safe (no
// engine object).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/AvatarPackage.h"
#include "app/avatar/ByteStream.h"

namespace appweave {

struct PackageOpenResult {
  bool ok = false;
  std::unique_ptr<AvatarPackage> package;
  std::string error;
};

class AvatarPackageReader {
 public:
  AvatarPackageReader() = delete;

  static constexpr std::array<uint8_t, 4> Signature = AvatarLiterals::kPackageSignature;
  static constexpr int64_t kHeaderSize = 12;

  // Opens the package and reads its manifest and index. A file shorter than 13 bytes (tested
  // before its signature), a wrong signature, an archive libzip cannot open or a bad index give
  // ok false with the reason ("<error kind>: <message>" for raised errors); the file is closed
  // then.
  static PackageOpenResult TryOpen(const std::string& path);
  // The same over an open stream (which the package owns); path names the package.
  static PackageOpenResult TryOpen(std::unique_ptr<ByteStream> stream, const std::string& path);
  // Whether the stream starts with the signature (one read at position 0).
  static bool HasSignature(ByteStream& stream);
  // The manifest of an entry's bytes: the defaults unless they start with "UMOD"; a manifest that
  // ends early throws EndOfStreamError.
  static AvatarPackageManifest ReadManifest(std::span<const uint8_t> bytes);
};

}  // namespace appweave
