#include "app/foundation/StoragePaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

TEST(StoragePathsTest, EnsureDirectoryCreatesMissingParentsOnce) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("paths_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path deep = dir / "a" / "b" / "c";
  StoragePaths::EnsureDirectory(deep.string());
  EXPECT_TRUE(fs::is_directory(deep));
  std::ofstream(deep / "keep.txt") << "x";
  StoragePaths::EnsureDirectory(deep.string());  // existing: left as it is
  EXPECT_TRUE(fs::exists(deep / "keep.txt"));
  // A file in the way is an I/O error, not a silent success.
  EXPECT_THROW(StoragePaths::EnsureDirectory((deep / "keep.txt").string()), IoError);
  EXPECT_THROW(StoragePaths::EnsureDirectory((deep / "keep.txt" / "sub").string()), IoError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace appweave
