// `AvatarPackage`: an opened avatar package file: its path and length, its manifest, its index
// (one text and the bundle's asset names) and the zip archive behind the 12-byte header, read
// through a StreamWindow over the open file. Made by AvatarPackageReader::TryOpen; closing
// (Dispose or destruction) closes the archive, then the file.
//
// Runs on a worker thread (the package load's inspection) and touches no engine object. One
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/AvatarPackageManifest.h"
#include "app/avatar/ByteStream.h"
#include "app/avatar/StreamWindow.h"
#include "app/avatar/ZipArchive.h"

namespace appweave {

class AvatarPackage {
 public:
  // Opens the archive behind the header of file (which the package then owns).
  AvatarPackage(std::string path, std::unique_ptr<ByteStream> file);
  ~AvatarPackage() { Dispose(); }
  AvatarPackage(const AvatarPackage&) = delete;
  AvatarPackage& operator=(const AvatarPackage&) = delete;

  // Reads the manifest (when the archive has one) and the index. A missing index entry, more than
  // kMaxAssetNames names (the count taken as unsigned) or a damaged index throws
  // InvalidDataError; an index that ends early throws EndOfStreamError.
  void LoadIndex();
  // The first asset name whose file-name part equals fileName ignoring letter case (ASCII); the
  // whole name; none when no name matches.
  std::optional<std::string> FindAssetName(std::string_view fileName) const;
  bool HasBundle() const;
  // Extracts the bundle into a fresh private folder made inside folder (which is made private
  // when missing) and returns the bundle file's path. The copy is made under a partial name,
  // created exclusively without following links, capped at kMaxBundleBytes and checked against
  // the entry's stated length, then renamed; on failure the fresh folder is removed. No earlier
  // extraction is ever reused. Throws InvalidDataError (no bundle, bad entry) or IoError.
  std::string ExtractBundle(const std::string& folder);
  void Dispose();

  const std::string& path() const { return path_; }
  int64_t fileLength() const { return fileLength_; }
  const AvatarPackageManifest& manifest() const { return manifest_; }
  const std::string& indexText() const { return indexText_; }
  const std::vector<std::string>& assetNames() const { return assetNames_; }

 private:
  std::string path_;
  int64_t fileLength_ = 0;
  AvatarPackageManifest manifest_;
  std::string indexText_;
  std::vector<std::string> assetNames_;
  std::unique_ptr<ByteStream> fileStream_;
  std::unique_ptr<StreamWindow> window_;
  std::unique_ptr<ZipArchive> archive_;
};

}  // namespace appweave
