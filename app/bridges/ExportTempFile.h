// A file written under a temporary sibling name and renamed over its destination only when
// complete, so a failed export never leaves a partial file under the destination's name (an
// existing file there stays as it was). The sibling is removed when the object ends uncommitted.
// One thread.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace appweave {

class ExportTempFile {
 public:
  // Creates the sibling; throws IoError (createFailed followed by the path) when it cannot.
  ExportTempFile(std::string path, std::string_view createFailed);
  ~ExportTempFile();
  ExportTempFile(const ExportTempFile&) = delete;
  ExportTempFile& operator=(const ExportTempFile&) = delete;

  std::ofstream& Stream() { return out_; }
  // Closes the sibling and renames it over the destination; throws IoError (writeFailed followed
  // by the reason) when a write failed or the rename is refused.
  void Commit(std::string_view writeFailed);

 private:
  std::string path_;
  std::string temporary_;
  std::ofstream out_;
  bool committed_ = false;
};

}  // namespace appweave
