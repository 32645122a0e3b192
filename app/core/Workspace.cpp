/*
 * Derives the workspace's folder and file paths from Root, and copies outside files in. The paths
 * are joined anew at each call, so they follow a changed Root, and Root has to be set before they
 * are used.
 */
#include "app/core/Workspace.h"

#include <filesystem>

#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "platform/engine/base/Application.h"

namespace appweave {

namespace fs = std::filesystem;

const JsonStoredValue<std::vector<std::string>>& Workspace::RecentFolders() {
  // Built once, on the first call; every caller shares this one object, whose default is an empty
  // list.
  static const JsonStoredValue<std::vector<std::string>> recent(std::string(CoreTexts::kRecentFoldersKey), {});
  return recent;
}

std::string Workspace::DefaultFolder() {
  return engine::Application::persistentDataPath() + "/" + std::string(CoreTexts::kDefaultWorkspaceFolder);
}

std::string Workspace::GetSubfolderA() const { return Root + "/" + std::string(CoreTexts::kTakesFolder); }
std::string Workspace::GetSubfolderB() const { return Root + "/" + std::string(CoreTexts::kAvatarsFolder); }
std::string Workspace::GetTempAvatarPath() const {
  return GetSubfolderB() + "/" + std::string(CoreTexts::kTempAvatarFileName);
}
std::string Workspace::IndexPath() const { return JsonStore::IndexPath(Root); }

std::string Workspace::ImportFile(const std::string& source, const std::string& destinationFolder) const {
  if (source.empty()) return std::string();
  // Only the last part of source is kept, so "/in/a.bin" lands as "a.bin" directly in the
  // destination folder.
  const fs::path destination = fs::path(destinationFolder) / fs::path(source).filename();
  fs::copy_file(source, destination, fs::copy_options::overwrite_existing);
  return StoragePaths::MakeRelative(Root, destination.string());
}

std::vector<std::string> Workspace::TakeNames() const {
  std::vector<std::string> names;
  names.reserve(Takes.size());
  // A null take gives an empty name, which keeps positions in line with Takes.
  for (const auto& take : Takes) names.push_back(take ? take->Name : std::string());
  return names;
}

}  // namespace appweave
