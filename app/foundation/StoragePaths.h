// `StoragePaths`: folder helpers for the application's data and temporary files.
#pragma once

#include <string>

namespace appweave::StoragePaths {

// Returns at once when the folder exists; otherwise creates it with every missing parent.
// A creation failure (a file in the way, no permission) throws IoError naming the path.
void EnsureDirectory(const std::string& path);

}  // namespace appweave::StoragePaths
