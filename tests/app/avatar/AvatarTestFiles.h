// Shared helpers of the avatar file and import tests: a private scratch folder per test, the
// generated humanoid files (written once per test program), and driving a load task to its end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/avatar/AvatarLoadTask.h"
#include "app/avatar/PrivateFolder.h"
#include "tools/humanoid_generator/HumanoidFiles.h"

namespace appweave::test_support {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = PrivateFolder::MakeFresh(std::filesystem::temp_directory_path().string(), "avatar-test-XXXXXX");
  }
  ~ScratchFolder() {
    try {
      PrivateFolder::RemoveTree(path_);
    } catch (...) {
    }
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The generator's files, written on first use into a folder that lives as long as the program.
inline const synth::GeneratedFiles& GeneratedHumanoidFiles() {
  static ScratchFolder folder;
  static const synth::GeneratedFiles files = synth::WriteAll(folder.Path());
  return files;
}

// Drives the task until it is done (at most 60 s) and returns its result (rethrowing a fault).
inline AvatarLoadResult Finish(const std::shared_ptr<AvatarLoadTask>& task) {
  EXPECT_TRUE(task->DriveToCompletion(std::chrono::seconds(60)));
  return task->Result();
}

}  // namespace appweave::test_support
