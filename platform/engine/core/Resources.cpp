/*
 * Turns a resource path into the text of one JSON file below a single resources folder. LoadText
 * asks Folder on each call, so a changed override or environment variable counts from the next
 * load, whereas the search beside the program runs once and its result is kept, even an empty one.
 * Failures come back as an absent value, so callers must test it.
 */
#include "platform/engine/core/Resources.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

std::filesystem::path& OverrideFolder() {
  static std::filesystem::path folder;
  return folder;
}

// The running program's folder and each folder above it, looking for "resources".
std::filesystem::path FindBesideProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  for (std::filesystem::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    const std::filesystem::path candidate = dir / "resources";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    // At "/" parent_path gives "/" again, so without this stop the loop would never end.
    if (dir == dir.root_path()) break;
  }
  return {};
}

}  // namespace

void Resources::SetFolder(std::filesystem::path folder) { OverrideFolder() = std::move(folder); }

std::filesystem::path Resources::Folder() {
  if (!OverrideFolder().empty()) return OverrideFolder();
  if (const char* env = std::getenv("STUDIO_RESOURCES_DIR"); env != nullptr && *env != '\0') return env;
  static const std::filesystem::path found = FindBesideProgram();
  return found;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  const std::filesystem::path folder = Folder();
  if (folder.empty() || path.empty()) return std::nullopt;
  const std::filesystem::path file = folder / (std::string(path) + ".json");
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, error);
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (error || size > kMaxResourceBytes) {
    Debug::LogError("Resources: \"" + file.string() + "\" cannot be read or is too large");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  // A failed open also shows up here. A file that shrank after it was measured gives none instead
  // of text padded with zero bytes.
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
    Debug::LogError("Resources: reading \"" + file.string() + "\" failed");
    return std::nullopt;
  }
  return text;
}

}  // namespace engine
