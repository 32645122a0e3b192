/*
 * Makes sure a folder stands at a path before the application writes there, turning failure into
 * an IoError.
 */
#include "app/foundation/StoragePaths.h"

#include <filesystem>
#include <system_error>

#include "app/foundation/Errors.h"

namespace appweave::StoragePaths {

void EnsureDirectory(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  std::filesystem::create_directories(path, ec);
  // The second test catches a create call that reports no error although no folder stands there.
  if (ec || !std::filesystem::is_directory(path)) {
    throw IoError("cannot create the folder '" + path + "': " +
                  (ec ? ec.message() : std::string("a file is in the way")));
  }
}

}  // namespace appweave::StoragePaths
