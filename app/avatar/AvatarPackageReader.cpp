/*
 * Turns a path or an open stream into a loaded avatar package, or into a result that carries the
 * reason for refusal. The path overload makes the file stream and passes it on; the stream
 * overload checks length and signature, then loads the index and hands the package over. Errors
 * raised as std::exception on the way become text, so callers test ok. ReadManifest decodes bytes
 * on its own and lets reader errors reach its caller.
 */
#include "app/avatar/AvatarPackageReader.h"

#include <algorithm>
#include <exception>

#include "app/avatar/ByteReader.h"
#include "app/avatar/FileStream.h"
#include "app/foundation/Errors.h"

namespace appweave {

namespace {

// The kind of a raised error, for messages.
std::string KindOf(const std::exception& e) {
  // The narrower kinds are tested before AppError, so an error that is also an AppError keeps its
  // more exact name.
  if (dynamic_cast<const IoError*>(&e) != nullptr) return "IoError";
  if (dynamic_cast<const InvalidDataError*>(&e) != nullptr) return "InvalidDataError";
  if (dynamic_cast<const EndOfStreamError*>(&e) != nullptr) return "EndOfStreamError";
  if (dynamic_cast<const AppError*>(&e) != nullptr) return "AppError";
  return "Error";
}

}  // namespace

bool AvatarPackageReader::HasSignature(ByteStream& stream) {
  stream.SetPosition(0);
  std::array<uint8_t, Signature.size()> head{};
  const int64_t n = stream.Read(head);
  return n == static_cast<int64_t>(head.size()) && std::equal(head.begin(), head.end(), Signature.begin());
}

AvatarPackageManifest AvatarPackageReader::ReadManifest(std::span<const uint8_t> bytes) {
  AvatarPackageManifest manifest;
  const std::string_view magic = AvatarLiterals::kManifestMagic;
  // The size test must come first, because std::equal reads magic.size() bytes from the span
  // unchecked.
  if (bytes.size() < magic.size() || !std::equal(magic.begin(), magic.end(), bytes.begin())) return manifest;
  ByteReader in(bytes, "avatar package manifest");
  in.Seek(magic.size());
  (void)in.ReadI64();
  manifest.number1 = in.ReadI32();
  (void)in.ReadI32();
  manifest.number2 = in.ReadI32();
  for (std::string& text : manifest.texts) text = in.ReadString();
  return manifest;
}

PackageOpenResult AvatarPackageReader::TryOpen(const std::string& path) {
  std::unique_ptr<ByteStream> file;
  try {
    file = std::make_unique<FileStream>(path);
  } catch (const std::exception& e) {
    return {false, nullptr, KindOf(e) + ": " + e.what()};
  }
  return TryOpen(std::move(file), path);
}

PackageOpenResult AvatarPackageReader::TryOpen(std::unique_ptr<ByteStream> file, const std::string& path) {
  PackageOpenResult result;
  try {
    if (file->Length() < kHeaderSize + 1) {
      result.error = "the file is too small to be an avatar package";
      return result;
    }
    if (!HasSignature(*file)) {
      result.error = "the file is not an avatar package";
      return result;
    }
    // The package owns the stream from here, so a throw from LoadIndex destroys both; ok is set
    // only after the index has loaded.
    auto package = std::make_unique<AvatarPackage>(path, std::move(file));
    package->LoadIndex();
    result.ok = true;
    result.package = std::move(package);
  } catch (const std::exception& e) {
    result.ok = false;
    result.package.reset();
    result.error = KindOf(e) + ": " + e.what();
  }
  return result;
}

}  // namespace appweave
