#pragma once
// Assets shipped with the build, loaded by path: Resources::Load<T>("Rig/RigMapping") reads the
// JSON file "Rig/RigMapping.json" of the resources folder into a new T (a ScriptableObject that
// declares its serialised fields for JsonUtility) named after the path's last part.
//
// The resources folder is, in this order: the folder given to SetFolder; the folder named by the
// environment variable STUDIO_RESOURCES_DIR; the first folder called "resources" found beside the
// running program or in one of the folders above it. The build copies every library's resource
// files there (app/avatar/data/Resources/... -> <build>/resources/...), so every program of the
// build tree finds them; an installed player ships the folder beside its binary.
//
// A path that names no file gives a missing Ref, as the engine's Load gives null. A file that is
// not valid JSON, or larger than kMaxResourceBytes, is logged as an error and also gives a missing
// Ref. Paths are the application's own literals: relative, '/'-separated, without extension.
// Main thread only.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/ScriptableObject.h"

namespace engine {

class Resources {
 public:
  Resources() = delete;

  static constexpr std::size_t kMaxResourceBytes = 16u * 1024u * 1024u;

  template <class T>
    requires std::is_base_of_v<ScriptableObject, T>
  static Ref<T> Load(std::string_view path) {
    const std::optional<std::string> text = LoadText(path);
    if (!text) return Ref<T>();
    Ref<T> asset = ScriptableObject::CreateInstance<T>();
    try {
      JsonUtility::FromJsonOverwrite(*text, *asset);
    } catch (const ArgumentException& e) {
      Debug::LogError("Resources: \"" + std::string(path) + "\" is not a valid asset: " + e.what());
      return Ref<T>();
    }
    asset->SetName(std::string(LastPart(path)));
    return asset;
  }

  // The text of "<folder>/<path>.json"; none when there is no such file. An unreadable or
  // oversized file is logged as an error and gives none.
  static std::optional<std::string> LoadText(std::string_view path);

  // Overrides the resources folder (an empty path returns to the default search).
  static void SetFolder(std::filesystem::path folder);
  // The folder Load reads from now; empty when none is found.
  static std::filesystem::path Folder();

 private:
  static std::string_view LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }
};

}  // namespace engine
