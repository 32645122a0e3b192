/*
 * Writes an export to a temporary sibling and renames it over the destination on Commit. The
 * caller writes through Stream and must then call Commit, otherwise the destructor deletes the
 * sibling.
 */
#include "app/bridges/ExportTempFile.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "app/foundation/Errors.h"

namespace appweave {

namespace {
std::string TemporarySibling(const std::string& path) {
  // The atomic counter gives each object in this process its own sibling name, even for the same
  // destination.
  static std::atomic<unsigned> counter{0};
  return path + ".part" + std::to_string(counter.fetch_add(1));
}
}  // namespace

ExportTempFile::ExportTempFile(std::string path, std::string_view createFailed)
    : path_(std::move(path)), temporary_(TemporarySibling(path_)) {
  std::error_code error;
  if (path_.empty() || std::filesystem::is_directory(path_, error)) {
    throw IoError(std::string(createFailed) + path_);
  }
  out_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!out_) throw IoError(std::string(createFailed) + path_);
}

ExportTempFile::~ExportTempFile() {
  if (committed_) return;
  // Closed first because some platforms refuse to delete an open file; the error code overload
  // keeps the destructor from throwing.
  out_.close();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void ExportTempFile::Commit(std::string_view writeFailed) {
  out_.flush();
  // Taken before closing so that failed writes and a failed close are both caught ahead of the
  // rename.
  const bool written = static_cast<bool>(out_);
  out_.close();
  if (!written || out_.fail()) throw IoError(std::string(writeFailed) + path_);
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) throw IoError(std::string(writeFailed) + error.message());
  // Set last, so that after any throw above the destructor still removes the sibling.
  committed_ = true;
}

}  // namespace appweave
