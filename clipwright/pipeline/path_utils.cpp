#include "clipwright/pipeline/path_utils.h"

#include <unistd.h>

#include <cstdio>

namespace clipwright {

std::string parent_dir(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string path_with_suffix(const std::string& path, const std::string& suffix) {
  return path + suffix;
}

int64_t file_size(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  int64_t size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = static_cast<int64_t>(std::ftell(f));
  std::fclose(f);
  return size;
}

std::string current_dir() {
  char buffer[4096];
  if (!::getcwd(buffer, sizeof buffer)) return "?";
  return buffer;
}

std::string packets_output_stem(const std::string& out_path) {
  static const std::string kStoreSuffix = ".packets.bin";
  // A path that is only the store suffix (".packets.bin", or "dir/.packets.bin") names no file:
  // its stem comes out empty (or ending in a separator) and the caller refuses it.
  if (out_path.size() >= kStoreSuffix.size() &&
      out_path.compare(out_path.size() - kStoreSuffix.size(), kStoreSuffix.size(), kStoreSuffix) ==
          0)
    return out_path.substr(0, out_path.size() - kStoreSuffix.size());
  const size_t dot = out_path.find_last_of('.');
  if (dot != std::string::npos) {
    const size_t slash = out_path.find_last_of("/\\");
    if (slash == std::string::npos || slash < dot) return out_path.substr(0, dot);
  }
  return out_path;
}

}  // namespace clipwright
