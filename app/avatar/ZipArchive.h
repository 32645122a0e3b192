// `ZipArchive`: a zip archive opened for reading over a ByteStream (libzip through a source of
// our own, zip_source_function_create), so the archive can sit behind a header inside a larger
// file. The stream is not owned and stays open when the archive closes; it must outlive the
// archive. Entries are looked up by exact name.
//
// Entry reading is bounded: an entry whose stated length exceeds the caller's limit is refused
// before reading, and an entry that yields more or fewer bytes than its stated length is refused
// too (a forged length cannot make the reader allocate or write without bound). Failures throw
// InvalidDataError (not an archive, bad entry) or IoError (the stream). One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/ByteStream.h"

struct zip;

namespace appweave {

class ZipArchive {
 public:
  explicit ZipArchive(ByteStream& stream);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool HasEntry(std::string_view name) const;
  // The entry's uncompressed length as the archive states it; a missing entry throws
  // InvalidDataError.
  uint64_t EntryLength(std::string_view name) const;
  // The entry's whole content (at most maxBytes).
  std::vector<uint8_t> ReadEntry(std::string_view name, uint64_t maxBytes) const;
  // Hands the entry's content to sink in pieces of at most chunkBytes (at most maxBytes in all).
  void CopyEntry(std::string_view name, uint64_t maxBytes, uint64_t chunkBytes,
                 const std::function<void(std::span<const uint8_t>)>& sink) const;

  // An archive of the given entries, in order, deflated (a writer for tools and tests).
  static std::vector<uint8_t> Create(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

 private:
  int64_t Locate(std::string_view name) const;
  ByteStream& stream_;
  zip* archive_ = nullptr;
  std::string lastStreamError_;
};

}  // namespace appweave
