/*
 * Builds a whole avatar package in memory, which Write then stores in one call. Encode collects
 * the given entries as pairs of name and bytes, zips them and puts the header in front. The
 * manifest is encoded on the way, while the index and the bundle arrive as finished bytes.
 */
#include "app/avatar/AvatarPackageWriter.h"

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/ByteWriter.h"
#include "app/avatar/ZipArchive.h"

namespace appweave {

namespace lit = AvatarLiterals;

std::vector<uint8_t> AvatarPackageWriter::EncodeManifest(const AvatarPackageManifest& manifest) {
  ByteWriter out;
  out.WriteBytes({reinterpret_cast<const uint8_t*>(lit::kManifestMagic.data()), lit::kManifestMagic.size()});
  // Field order and widths mirror AvatarPackageReader::ReadManifest, which skips the two zeros
  // written here; a change on one side alone breaks reading.
  out.Write<int64_t>(0);
  out.Write<int32_t>(manifest.number1);
  out.Write<int32_t>(0);
  out.Write<int32_t>(manifest.number2);
  for (const std::string& text : manifest.texts) out.WriteString(text);
  return out.Take();
}

std::vector<uint8_t> AvatarPackageWriter::EncodeIndex(const std::string& indexText, const std::vector<std::string>& assetNames) {
  ByteWriter out;
  out.WriteString(indexText);
  out.Write<int32_t>(static_cast<int32_t>(assetNames.size()));
  for (const std::string& name : assetNames) out.WriteString(name);
  return out.Take();
}

std::vector<uint8_t> AvatarPackageWriter::Encode(const AvatarPackageContents& contents) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  if (contents.manifest) entries.emplace_back(std::string(lit::kManifestEntry), EncodeManifest(*contents.manifest));
  if (contents.index) entries.emplace_back(std::string(lit::kIndexEntry), *contents.index);
  if (contents.bundle) entries.emplace_back(std::string(lit::kBundleEntry), *contents.bundle);
  ByteWriter out;
  out.WriteBytes(lit::kPackageSignature);
  // Four signature bytes and two u32 give 4 + 4 + 4 = 12, the offset at which the reader expects
  // the zip.
  out.Write<uint32_t>(1);
  out.Write<uint32_t>(0);
  out.WriteBytes(ZipArchive::Create(entries));
  return out.Take();
}

void AvatarPackageWriter::Write(const std::string& path, const AvatarPackageContents& contents) {
  BinaryFile::Write(path, Encode(contents));
}

}  // namespace appweave
