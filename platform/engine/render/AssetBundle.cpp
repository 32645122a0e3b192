/*
 * Turns the scenes of a parsed glTF document into prefabs on demand. The constructor records the
 * scene names, LoadAsset builds and caches one prefab per scene, and Unload drops the document and
 * either destroys the prefabs or moves them to a list shared by all bundles. UnloadUnusedAssets
 * empties that list.
 */
#include "platform/engine/render/AssetBundle.h"

#include <cctype>
#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/ModelSceneBuilder.h"

namespace engine {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative char values other than EOF, hence the unsigned casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Prefabs of bundles unloaded without their objects (main thread only).
std::vector<Ref<GameObject>>& Orphans() {
  static std::vector<Ref<GameObject>> orphans;
  return orphans;
}

}  // namespace

AssetBundle::AssetBundle(GltfDocument document) : document_(std::make_unique<GltfDocument>(std::move(document))) {
  for (int s = 0; s < document_->SceneCount(); ++s) names_.push_back(document_->SceneName(s));
  // The scene index, names_ and prefabs_ stay parallel: slot i of each means the same asset.
  prefabs_.resize(names_.size());
}

AssetBundle::~AssetBundle() = default;

Ref<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
  try {
    auto bundle = std::make_shared<AssetBundle>(GltfDocument::ParseFile(path));
    bundle->SetName(path);
    return Ref<AssetBundle>(std::move(bundle));
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("AssetBundle: ") + e.what());
    return Ref<AssetBundle>();
  }
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const { return document_ ? names_ : std::vector<std::string>{}; }

Ref<GameObject> AssetBundle::LoadAsset(std::string_view name) {
  if (!document_) return Ref<GameObject>();
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!EqualsIgnoringCase(names_[i], name)) continue;
    if (prefabs_[i]) return prefabs_[i];
    try {
      ModelBuildOptions options;
      options.rootActive = false;
      prefabs_[i] = ModelSceneBuilder::Build(document_->ReadScene(static_cast<int>(i), names_[i]), options);
      return prefabs_[i];
    } catch (const std::exception& e) {
      Debug::LogWarning("AssetBundle: asset '" + names_[i] + "' cannot be built: " + e.what());
      // The first matching name decides, even if a later scene shares it. The slot stays empty
      // after a failure, so the next call tries to build again.
      return Ref<GameObject>();
    }
  }
  return Ref<GameObject>();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  // From here on LoadAsset and GetAllAssetNames give empty results.
  document_.reset();
  for (Ref<GameObject>& prefab : prefabs_) {
    if (!prefab) continue;
    if (unloadAllLoadedObjects) {
      Object::DestroyImmediate(prefab);
    } else {
      // The list takes its reference before the slot is reset, and the cleared slot makes a second
      // Unload skip this prefab, even one asking for destruction.
      Orphans().push_back(prefab);
    }
    prefab.reset();
  }
}

void AssetBundle::UnloadUnusedAssets() {
  for (Ref<GameObject>& prefab : Orphans()) Object::DestroyImmediate(prefab);
  Orphans().clear();
}

}  // namespace engine
