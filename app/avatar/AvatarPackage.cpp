/*
 * Gives access to a package file: it opens the zip archive behind the fixed-size header, reads the
 * manifest and index out of it, searches the asset names and copies the bundle to disk. The
 * stream, window and archive are stacked, each built on the one before. LoadIndex fills the names
 * that FindAssetName searches, so a search made before it finds nothing. After Dispose the texts
 * and names already read stay available, but LoadIndex and ExtractBundle throw.
 */
#include "app/avatar/AvatarPackage.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/avatar/AvatarPackageReader.h"
#include "app/avatar/ByteReader.h"
#include "app/avatar/PrivateFolder.h"
#include "app/foundation/Errors.h"

namespace appweave {

namespace lit = AvatarLiterals;

namespace {

constexpr uint64_t kCopyBufferBytes = 1u << 20;  // 1 MiB

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for a negative char, which a non-ASCII byte can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view FileNamePart(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string AvatarPackageManifest::ToString() const {
  return Text(4) + " " + Text(5) + " (format " + std::to_string(number2) + ", engine " + Text(2) + ", by " + Text(1) +
         ", " + Text(3) + ", " + Text(7) + ")";
}

AvatarPackage::AvatarPackage(std::string path, std::unique_ptr<ByteStream> file)
    : path_(std::move(path)), indexText_(lit::kDefaultText), fileStream_(std::move(file)) {
  fileLength_ = fileStream_->Length();
  window_ = std::make_unique<StreamWindow>(*fileStream_, AvatarPackageReader::kHeaderSize,
                                           fileLength_ - AvatarPackageReader::kHeaderSize);
  archive_ = std::make_unique<ZipArchive>(*window_);
}

// Closes in the reverse order of construction, because each layer reads through the next. A second
// call finds empty pointers and does nothing, so the destructor may follow an explicit Dispose.
void AvatarPackage::Dispose() {
  archive_.reset();
  window_.reset();
  fileStream_.reset();
}

void AvatarPackage::LoadIndex() {
  if (!archive_) throw InvalidOperationError("avatar package: the package is closed");
  if (archive_->HasEntry(lit::kManifestEntry)) {
    manifest_ = AvatarPackageReader::ReadManifest(archive_->ReadEntry(lit::kManifestEntry, lit::kMaxSmallEntryBytes));
  }
  if (!archive_->HasEntry(lit::kIndexEntry)) throw InvalidDataError("avatar package: the index entry is missing");
  const std::vector<uint8_t> bytes = archive_->ReadEntry(lit::kIndexEntry, lit::kMaxSmallEntryBytes);
  ByteReader in(bytes, "avatar package index");
  indexText_ = in.ReadString();
  // Taking the count as unsigned lets one comparison reject negatives too: -1 becomes 4294967295
  // and fails the cap, while the message casts it back and shows -1.
  const auto count = static_cast<uint32_t>(in.ReadI32());
  if (count > lit::kMaxAssetNames) {
    throw InvalidDataError("avatar package: the index names " + std::to_string(static_cast<int32_t>(count)) +
                           " assets (at most " + std::to_string(lit::kMaxAssetNames) + ")");
  }
  // Every name takes at least its one-byte length.
  in.RequireElements(count, 1);
  // Clearing first makes a repeated call replace the names. The reservation comes after both
  // checks on count, so a damaged index cannot request a huge allocation.
  assetNames_.clear();
  assetNames_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) assetNames_.push_back(in.ReadString());
}

std::optional<std::string> AvatarPackage::FindAssetName(std::string_view fileName) const {
  for (const std::string& name : assetNames_) {
    if (EqualsIgnoringCase(FileNamePart(name), fileName)) return name;
  }
  return std::nullopt;
}

bool AvatarPackage::HasBundle() const { return archive_ && archive_->HasEntry(lit::kBundleEntry); }

std::string AvatarPackage::ExtractBundle(const std::string& folder) {
  if (!HasBundle()) throw InvalidDataError("avatar package: the bundle entry is missing");
  PrivateFolder::Ensure(folder);
  const std::string dir = PrivateFolder::MakeFresh(folder, lit::kExtractionFolderPattern);
  const std::string target = dir + "/" + std::string(lit::kBundleEntry);
  const std::string partial = target + std::string(lit::kPartialSuffix);
  try {
    // Opened outside the inner try: if this throws there is no descriptor to close, and the outer
    // handler still removes the folder.
    const int fd = PrivateFolder::CreateExclusive(partial);
    try {
      archive_->CopyEntry(lit::kBundleEntry, lit::kMaxBundleBytes, kCopyBufferBytes, [&](std::span<const uint8_t> piece) {
        size_t done = 0;
        // write may accept less than it was given: if 600 of 1000 bytes go out, the next round
        // sends the remaining 400. An interrupted call is retried, and a result of 0 counts as
        // failure, since it would otherwise loop forever.
        while (done < piece.size()) {
          const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) throw IoError("'" + partial + "' cannot be written: " + std::strerror(errno));
          done += static_cast<size_t>(n);
        }
      });
    } catch (...) {
      ::close(fd);
      throw;
    }
    // close can report a write error that was held back, so it is checked before the rename gives
    // the file its final name. It sits outside the inner try so that the descriptor is not closed
    // twice.
    if (::close(fd) != 0) throw IoError("'" + partial + "' cannot be written: " + std::strerror(errno));
    if (::rename(partial.c_str(), target.c_str()) != 0) throw IoError("'" + target + "' cannot be made: " + std::strerror(errno));
  } catch (...) {
    // An error during clean-up is swallowed so that the caller gets the one that stopped the
    // extraction.
    try {
      PrivateFolder::RemoveTree(dir);
    } catch (...) {
    }
    throw;
  }
  return target;
}

}  // namespace appweave
