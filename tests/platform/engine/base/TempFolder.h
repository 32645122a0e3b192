#pragma once
// A fresh folder under the system's temporary folder for one test, removed with its contents
// afterwards, and pointed to by the engine's data-folder variables while it lives.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine::test_support {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    path_ = made != nullptr ? std::string(made) : std::string();
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (path_ + "/data").c_str(), 1);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (path_ + "/cache").c_str(), 1);
  }
  ~TempFolder() {
    ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
    ::unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace engine::test_support
