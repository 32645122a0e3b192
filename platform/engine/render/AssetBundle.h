#pragma once
// An asset bundle: a file of ready-made assets that is loaded at run time. Ours is a data-only
// binary glTF whose scenes are its assets: each scene's name is an asset name, and loading the
// asset builds its nodes as a prefab (an inactive game object tree that callers copy with
// Object::Instantiate). Node extras may list engine components by kind (ModelSceneBuilder) and
// mesh extras may mark a mesh not readable, as packaged assets can be.
//
// Unload(false) lets the bundle go but keeps the prefabs it loaded, as the engine does; those
// are then released by UnloadUnusedAssets (the engine's Resources.UnloadUnusedAssets step).
// Main thread only, except LoadFromFile's reading, which is the caller's thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/GltfDocument.h"

namespace engine {

class AssetBundle final : public Object {
 public:
  explicit AssetBundle(GltfDocument document);
  ~AssetBundle() override;

  // The bundle in the file; missing (with the reason logged as a warning) when the file cannot
  // be read or is not a readable bundle.
  static Ref<AssetBundle> LoadFromFile(const std::string& path);

  // Every asset's name, in file order.
  std::vector<std::string> GetAllAssetNames() const;
  // The prefab of the asset named name (letter case ignored, as the engine's asset names are);
  // missing when there is none or it cannot be built (logged). Loading the same asset twice
  // gives the same prefab. A bundle that was unloaded gives missing.
  Ref<GameObject> LoadAsset(std::string_view name);
  // The bundle lets its document go; with unloadAllLoadedObjects the prefabs it loaded are
  // destroyed, otherwise they stay until UnloadUnusedAssets.
  void Unload(bool unloadAllLoadedObjects);

  // Destroys the prefabs that unloaded bundles left behind.
  static void UnloadUnusedAssets();

 private:
  std::unique_ptr<GltfDocument> document_;
  std::vector<std::string> names_;
  std::vector<Ref<GameObject>> prefabs_;  // per asset, once loaded
};

}  // namespace engine
