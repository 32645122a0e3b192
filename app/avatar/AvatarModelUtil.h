// `AvatarModelUtil`: turns a model file the user chose into a prepared avatar object (a game
// object tree with renderers, a captured rest pose and its source info), choosing the importer
// by the file's extension: model files through assimp (every format it reads), VRM models through
// the VRM reader, avatar packages through AvatarPackageLoader. Also the small operations both
// import roads use on a freshly loaded hierarchy.
//
// Every load answers with an AvatarLoadTask: (true, root, "") or (false, none, error). A failure
// destroys everything the load made before it answers; an unexpected error faults the task (and
// destroys what the load made as well). The file is read on a worker thread with a time-out;
// everything else runs on the main thread.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/avatar/AvatarLoadTask.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonPose.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

struct ModelImportOptions {
  // How long the worker may read the file before the load fails.
  std::chrono::milliseconds timeout{static_cast<int64_t>(120000)};
};

class AvatarModelUtil {
 public:
  AvatarModelUtil() = delete;

  // Dispatch by the path's extension (lower-cased): ".fbx" LoadModelAsync, ".vrm" LoadVrmAsync,
  // the package extension AvatarPackageLoader::LoadAsync; any other extension is a warning and a
  // failed load naming it. The loader's task is returned as it is.
  static std::shared_ptr<AvatarLoadTask> LoadAvatarAsync(const std::string& path, bool attachPose);
  // Any file assimp reads. On success the root carries RestPoseSolver and AvatarSourceInfo (file
  // source with the header flag and the file's FBX skeleton), every renderer's slots hold the
  // default material and the import's Animation is gone; with attachPose a SkeletonPose sits on
  // the hips' parent.
  static std::shared_ptr<AvatarLoadTask> LoadModelAsync(const std::string& path, bool attachPose,
                                                        const ModelImportOptions& options = {});
  // A VRM model: active, default materials, skinned renderers enabled, its humanoid bones (in
  // BoneAliasTable::HumanBonePairs order) in a HumanoidBoneMap, the root's own components other
  // than its Transform removed, RestPoseSolver and AvatarSourceInfo (package source).
  static std::shared_ptr<AvatarLoadTask> LoadVrmAsync(const std::string& path, bool attachPose,
                                                      const ModelImportOptions& options = {});

  // Whether the file's first 1024 characters hold the header marker. A missing file logs an
  // information message (its full path and a fixed text) and gives false.
  static bool ReadHeaderFlag(const std::string& path);
  // True when the object or any object below it (inactive ones included) carries a MeshRenderer
  // or a SkinnedMeshRenderer.
  static bool HasMeshRenderer(const engine::Ref<engine::GameObject>& object);
  // The first transform of root and its active descendants (root first, depth first) whose
  // lower-cased name contains any of the lower-cased names; none when there is none.
  static engine::Ref<engine::GameObject> FindByAliases(const engine::Ref<engine::GameObject>& root,
                                                       std::span<const std::string> names);
  // A SkeletonPose on the parent of the hips (found by the aliases), set up from the hips; none
  // (with an information message) when no hips are found or they have no parent.
  static engine::Ref<SkeletonPose> AttachSkeletonPose(const engine::Ref<engine::GameObject>& root,
                                                       std::span<const std::string> hipAliases);
  // Adds a RestPoseSolver to root and captures the rest pose; with attachPose, a SkeletonPose at
  // the hips' parent. Returns the rig, or no rig and the reason (kNoSkeleton, kHipsNotFound).
  static std::pair<engine::Ref<RestPoseSolver>, std::string_view> PrepareRig(const engine::Ref<engine::GameObject>& root,
                                                                              bool attachPose);
  // Every renderer on root and its active descendants gets the default material in each of its
  // slots (none when the material resource is missing); the slot counts stay. Returns the
  // renderers.
  static std::vector<engine::Ref<engine::Renderer>> ReplaceMaterials(const engine::Ref<engine::GameObject>& root);

  // Texts shared with the package loader.
  static constexpr std::string_view kHipsNotFound = "the avatar's hips were not found";
  static constexpr std::string_view kNoSkeleton = "no skeleton was found in the model";
};

}  // namespace appweave
