// `AvatarPackageLoader`: loads an avatar package: on a worker thread it opens the package, finds
// the avatar asset's name and extracts the bundle into a fresh private folder (InspectPackage,
// no engine object); back on the main thread it loads the prefab from the bundle, deletes the
// extraction folder, and copies the prefab under an inactive holder, where it is stripped of
// everything that would animate, simulate, sound, render cameras or collide (Sanitize) before it
// becomes active; then it checks that the avatar has something to draw and readable meshes, gives
// it the default material, captures its rest pose and marks it as a package source.
//
// Answers with AvatarLoadTask's triple; every recognised failure is logged as a warning and
// destroys the copy; unexpected errors fault the task.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/AvatarLoadTask.h"
#include "app/avatar/AvatarPackageInfo.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

class AvatarPackageLoader {
 public:
  AvatarPackageLoader() = delete;

  static std::shared_ptr<AvatarLoadTask> LoadAsync(const std::string& path, bool attachPose);

  // Worker thread: the package's manifest texts, its avatar asset's name and the extracted
  // bundle, or an error.
  static AvatarPackageInfo InspectPackage(const std::string& path, const std::string& folder);
  // A copy of the bundle's prefab (the named asset, or the first asset ending with the asset
  // suffix) made under holder (which must be inactive, so nothing of the copy wakes up), or the
  // reason there is none. The bundle is unloaded without its objects.
  static std::pair<engine::Ref<engine::GameObject>, std::optional<std::string>> LoadPrefabFromBundle(
      const std::string& bundlePath, const std::string& assetName, const std::string& detailText,
      const engine::Ref<engine::Transform>& holder);
  // Switches off and removes animators, animation, animation players, particle systems, lights,
  // cameras, audio sources, colliders and cloth; makes rigid bodies kinematic without collisions;
  // removes every component of root itself but its Transform; enables the skinned mesh
  // renderers; finally removes everything not on the allow-list (Transform, renderers, mesh
  // filters, rigid bodies). Meant for an inactive copy: removals are immediate.
  static void Sanitize(const engine::Ref<engine::GameObject>& root);
  // A message naming the first skinned mesh (inactive ones included) that scripts cannot read.
  static std::optional<std::string> FindUnreadableMesh(const engine::Ref<engine::GameObject>& root);
  static std::vector<engine::Ref<engine::Renderer>> ReplaceMaterials(const engine::Ref<engine::GameObject>& root);
  // Removes the folder and its content without following links; failures are only logged.
  static void TryDeleteDirectory(const std::optional<std::string>& path);
  // Logs a warning, destroys object when present and answers with a failure.
  static AvatarLoadResult Fail(const engine::Ref<engine::GameObject>& object, const std::string& message);
};

}  // namespace appweave
