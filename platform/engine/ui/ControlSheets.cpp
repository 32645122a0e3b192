/*
 * Keeps a process-wide registry of style sheet paths and a cache of parsed sheets, both guarded by
 * one mutex. PathsFor gathers the registered paths for a document's element types, while Attach
 * gathers those of one key and loads them onto an element. Load checks the file, then returns the
 * cached sheet or parses a new one. Reading and parsing happen with the mutex released, so they do
 * not hold up other threads.
 */
#include "platform/engine/ui/ControlSheets.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/UiParseException.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace engine {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::string> everyDocument;
  std::vector<std::pair<std::string, std::string>> byType;  // (type, path) in registration order
  // One parsed sheet per file version: (canonical file, size, write time).
  std::map<std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type>,
           std::shared_ptr<const StyleSheet>>
      loaded;
};

Registry& TheRegistry() {
  // Built on first call, so registration works even from another file's static initialisers.
  static Registry r;
  return r;
}

void AddOnce(std::vector<std::string>& paths, const std::string& path) {
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

// The file part of "file:line:column".
std::string FileOf(const std::string& where) {
  // For "a.uxml:3:7", c2 is the colon before 7 and c1 the one before 3, which leaves "a.uxml". A
  // c2 of 0 returns early because c2 - 1 would wrap around. With fewer than two colons the text
  // comes back unchanged.
  const std::size_t c2 = where.rfind(':');
  if (c2 == std::string::npos || c2 == 0) return where;
  const std::size_t c1 = where.rfind(':', c2 - 1);
  return c1 == std::string::npos ? where : where.substr(0, c1);
}

}  // namespace

void ControlSheets::RegisterForEveryDocument(std::string path) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  AddOnce(r.everyDocument, path);
}

void ControlSheets::Register(std::string typeName, std::string path) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  // Type and path are compared together, so a type may have several sheets and a sheet may serve
  // several types.
  const auto entry = std::make_pair(std::move(typeName), std::move(path));
  if (std::find(r.byType.begin(), r.byType.end(), entry) == r.byType.end()) r.byType.push_back(entry);
}

void ControlSheets::Clear() {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  // Parsed sheets stay in loaded, so a later Load of an unchanged file still returns the same
  // object.
  r.everyDocument.clear();
  r.byType.clear();
}

std::vector<std::string> ControlSheets::PathsFor(const std::vector<std::string>& typeNames) {
  Registry& r = TheRegistry();
  const std::lock_guard lock(r.mutex);
  std::vector<std::string> paths;
  for (const auto& p : r.everyDocument) AddOnce(paths, p);
  for (const auto& type : typeNames) {
    for (const auto& [registered, path] : r.byType) {
      if (registered == type) AddOnce(paths, path);
    }
  }
  return paths;
}

std::shared_ptr<const StyleSheet> ControlSheets::Load(const std::filesystem::path& folder, std::string_view path,
                                                      const std::string& where, bool required) {
  const std::filesystem::path file = VisualTreeAsset::ResolveInside(folder, path, where);
  std::error_code ec;
  const bool regular = std::filesystem::is_regular_file(file, ec);
  const std::uintmax_t size = regular ? std::filesystem::file_size(file, ec) : 0;
  // Runs only when file_size succeeded, because a successful call here would clear ec and hide
  // that error.
  const auto written = regular && !ec ? std::filesystem::last_write_time(file, ec) : std::filesystem::file_time_type{};
  if (!regular || ec) {
    if (required) throw UiParseException(FileOf(where), 1, 1, "cannot read " + file.string());
    Debug::LogWarning("style sheet " + std::string(path) + " not found in " + folder.string() + "; its controls keep the plain look");
    return nullptr;
  }
  if (size > StyleSheetParser::kMaxSheetBytes) {
    throw UiParseException(file.string(), 1, 1, "file larger than " + std::to_string(StyleSheetParser::kMaxSheetBytes) + " bytes");
  }
  Registry& r = TheRegistry();
  // An edit that changes the size or write time gives a new key, so the file is parsed again while
  // holders of the old sheet keep it.
  const auto key = std::make_tuple(file.string(), size, written);
  {
    const std::lock_guard lock(r.mutex);
    if (const auto it = r.loaded.find(key); it != r.loaded.end()) return it->second;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Checked again on the bytes actually read, since the file may have grown after file_size.
  if (text.str().size() > StyleSheetParser::kMaxSheetBytes) {
    throw UiParseException(file.string(), 1, 1, "file larger than " + std::to_string(StyleSheetParser::kMaxSheetBytes) + " bytes");
  }
  std::shared_ptr<const StyleSheet> sheet = StyleSheetParser::Parse(text.str(), path);
  const std::lock_guard lock(r.mutex);
  // Two threads may both miss the cache and parse the same version. emplace keeps the sheet stored
  // first and returns it to both, so the pointer comparison in Attach still finds duplicates.
  return r.loaded.emplace(key, std::move(sheet)).first->second;
}

void ControlSheets::Attach(VisualElement& element, std::string_view key) {
  const std::filesystem::path folder = Resources::Folder();
  if (folder.empty()) return;
  std::vector<std::string> paths;
  {
    // The paths are copied out in this scope because Load locks the same mutex, which is not
    // recursive.
    Registry& r = TheRegistry();
    const std::lock_guard lock(r.mutex);
    for (const auto& [registered, path] : r.byType) {
      if (registered == key) AddOnce(paths, path);
    }
  }
  for (const auto& path : paths) {
    // No document refers to the sheet here, so the position is made up from the sheet's own path.
    const std::string where = path + ":1:1";
    auto sheet = Load(folder, path, where, false);
    const auto attached = element.styleSheets();
    if (sheet && std::find(attached.begin(), attached.end(), sheet) == attached.end()) element.AddStyleSheet(std::move(sheet));
  }
}

}  // namespace engine
