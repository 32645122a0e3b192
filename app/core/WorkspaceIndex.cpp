// Creating, loading (with its checks and repairs) and peeking at a workspace index.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/core/AppVersion.h"
#include "app/core/CoreTexts.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;

// An index larger than this is refused before it is read (a 1,000-take index is about 10 MB).
constexpr std::uintmax_t kMaxIndexBytes = 512u * 1024u * 1024u;

std::string ReadIndexText(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw IoError("cannot read '" + path + "': " + ec.message());
  if (size > kMaxIndexBytes) throw InvalidDataError(std::string(CoreTexts::kIndexDamaged) + " (too large)");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("cannot open '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) throw IoError("cannot read '" + path + "'");
  return text.str();
}

[[noreturn]] void Damaged(const std::string& what) {
  throw InvalidDataError(std::string(CoreTexts::kIndexDamaged) + " (" + what + ")");
}

// The structure check on the parsed index: the three lists exist and hold named records.
void CheckStructure(const engine::internal::Json& doc) {
  for (const char* list : {"TakeDetailsList", "Avatars", "Takes"}) {
    const auto it = doc.find(list);
    if (it == doc.end() || !it->is_array()) Damaged(std::string(list) + " is missing");
  }
  for (const char* list : {"TakeDetailsList", "Avatars", "Takes"}) {
    for (const auto& entry : doc[list]) {
      if (!entry.is_object()) Damaged(std::string("an entry of ") + list + " is missing");
      const auto name = entry.find("Name");
      if (name == entry.end() || !name->is_string()) Damaged(std::string("an entry of ") + list + " has no name");
    }
  }
}

// The index parsed once (the engine's JSON reader, a byte-order mark skipped), checked, then
// read into a workspace.
std::shared_ptr<Workspace> ParseIndex(const std::string& text) {
  engine::internal::Json doc;
  if (!engine::internal::ParseJsonObject(text, doc)) Damaged("empty");
  CheckStructure(doc);
  auto ws = std::make_shared<Workspace>();
  engine::internal::ReadObject(doc, *ws);
  return ws;
}

// Logs each stored path of the index that would leave the workspace; such a record fails where
// it is used (ResolveRelative refuses it there too).
void ReportEscapingPaths(const Workspace& ws) {
  const auto check = [&](const std::string& relative) {
    if (relative.empty()) return;
    try {
      StoragePaths::ResolveRelative(ws, relative);
    } catch (const InvalidDataError&) {
      engine::Debug::LogWarning(std::string(CoreTexts::kRecordPathRefused) + relative);
    }
  };
  const auto checkAvatar = [&](const AvatarDescriptorRecord* avatar) {
    if (avatar == nullptr) return;
    check(avatar->avatarFilePath);
    check(avatar->sourcePath);
  };
  for (const auto& take : ws.Takes) {
    for (const std::string* path : std::as_const(*take).DataPaths()) check(*path);
    checkAvatar(take->AvatarSnapshot.get());
  }
  for (const auto& avatar : ws.Avatars) checkAvatar(avatar.get());
}

void RenameAvatar(AvatarDescriptorRecord& avatar, const std::string& newName, std::string_view why) {
  engine::Debug::LogWarning(std::string(CoreTexts::kRenamedW1) + avatar.Name + std::string(why) + newName +
                            std::string(CoreTexts::kRenamedW3));
  avatar.Name = newName;
}

}  // namespace

std::shared_ptr<Workspace> Workspace::Create(const std::string& folder) {
  std::error_code ec;
  if (fs::exists(JsonStore::IndexPath(folder), ec)) {
    throw IoError(std::string(CoreTexts::kWorkspaceExists) + folder);
  }
  auto ws = std::make_shared<Workspace>();
  ws->Root = folder;
  JsonStore::Save(*ws);
  return Load(ws->Root);
}

std::shared_ptr<Workspace> Workspace::Load(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return nullptr;
  const std::string index = JsonStore::IndexPath(folder);
  if (!fs::exists(index, ec)) return nullptr;
  try {
    const std::shared_ptr<Workspace> ws = ParseIndex(ReadIndexText(index));
    AppVersion version;
    if (!AppVersion::TryParse(ws->Version, version)) Damaged("no version");
    if (!(version >= AppVersion::Parse(CoreTexts::kOldestSupportedIndexVersion))) {
      throw InvalidDataError(std::string(CoreTexts::kIndexTooOld) + " (" + ws->Version + ")");
    }
    ws->Root = folder;
    // A hand-edited index may hold records without their snapshots; they get fresh ones.
    for (const auto& take : ws->Takes) {
      if (!take->SettingsSnapshot) take->SettingsSnapshot = std::make_shared<AppSettings>();
      if (!take->DetailsSnapshot) take->DetailsSnapshot = std::make_shared<TakeDetails>();
    }

    std::vector<std::string> recent;
    try {
      recent = RecentFolders().Get();
    } catch (const engine::ArgumentException& e) {
      // A damaged preference does not keep the workspace from opening; the list starts again.
      engine::Debug::LogException(e);
    }
    std::erase(recent, folder);
    recent.push_back(folder);
    RecentFolders().Set(recent);

    // Avatar names become file names: anything that would not be one safe file name is repaired.
    for (const auto& avatar : ws->Avatars) {
      const std::string safe = StoragePaths::ToSafeFileName(avatar->Name);
      if (safe != avatar->Name) RenameAvatar(*avatar, safe, CoreTexts::kRenamedW2);
    }
    for (std::size_t i = 0; i < ws->Avatars.size(); ++i) {
      auto& avatar = *ws->Avatars[i];
      bool duplicate = false;
      for (std::size_t j = 0; j < i && !duplicate; ++j) duplicate = ws->Avatars[j]->Name == avatar.Name;
      if (!duplicate) continue;
      std::vector<std::string> names;
      for (const auto& other : ws->Avatars) names.push_back(other->Name);
      RenameAvatar(avatar, StoragePaths::MakeUniqueName(avatar.Name, names), CoreTexts::kRenamedW4);
    }
    ReportEscapingPaths(*ws);
    return ws;
  } catch (const engine::ArgumentException& e) {
    engine::Debug::LogException(e);
  } catch (const AppError& e) {
    engine::Debug::LogException(e);
  } catch (const fs::filesystem_error& e) {
    engine::Debug::LogException(e);
  }
  return nullptr;
}

std::shared_ptr<Workspace> Workspace::Peek(const std::string& folder) {
  const std::string index = JsonStore::IndexPath(folder);
  std::error_code ec;
  if (!fs::exists(index, ec)) return nullptr;
  const std::string text = ReadIndexText(index);
  if (text.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string::npos) Damaged("empty");
  auto ws = std::make_shared<Workspace>(engine::JsonUtility::FromJson<Workspace>(text));
  ws->Root = folder;
  return ws;
}

}  // namespace appweave
