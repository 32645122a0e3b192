/*
 * Imports avatars from model and VRM files and prepares the built object for use. LoadAvatarAsync
 * picks a loader by file extension. The loaders start an ImportRoutine, which parses the file on a
 * worker thread and then, on the main thread, builds the object and runs the matching Finish
 * function. That function adds the rig, the optional pose and the source info, and replaces the
 * materials. A failed preparation destroys the built root, so a caller receives either a complete
 * avatar or none.
 */
#include "app/avatar/AvatarModelUtil.h"

#include <algorithm>
#include <functional>
#include <fstream>
#include <unordered_set>

#include "app/avatar/AvatarLiterals.h"
#include "app/avatar/AvatarPackageLoader.h"
#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/BoneAliasTable.h"
#include "app/avatar/HumanoidBoneMap.h"
#include "app/avatar/InvariantCase.h"
#include "app/avatar/RestPoseSolver.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/render/Animation.h"
#include "platform/engine/render/MaterialResource.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ModelSceneBuilder.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/modelimport/ModelFileReader.h"
#include "platform/modelimport/WorkerTask.h"
#include "platform/vrm/VrmReader.h"

namespace appweave {

namespace lit = AvatarLiterals;
using engine::Debug;
using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

constexpr std::string_view kNoMeshRenderer = "the model has nothing to draw (no mesh renderer)";

AvatarLoadResult Failed(std::string message) { return {false, Ref<GameObject>(), std::move(message)}; }

// Destroys root (when present) and answers with a failure.
AvatarLoadResult FailAndDestroy(const Ref<GameObject>& root, std::string_view message) {
  Debug::Log("avatar import: " + std::string(message));
  engine::Object::DestroyImmediate(root);
  return Failed(std::string(message));
}

// Gives the extension in lower case with its dot, so "models/Hero.FBX" becomes ".fbx". A dot
// before the last slash belongs to a folder, so "a.b/model" gives an empty text.
std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return InvariantCase::ToLower(std::string_view(path).substr(dot));
}

// Runs finish on the built root; an exception destroys the root before it leaves.
template <class Finish>
AvatarLoadResult Guarded(const Ref<GameObject>& root, Finish&& finish) {
  try {
    // An ordinary failure is returned as a result after FailAndDestroy has removed the root. The
    // catch is for exceptions, which travel on to AvatarLoadTask::Advance and fault the task
    // there.
    return finish();
  } catch (...) {
    engine::Object::DestroyImmediate(root);
    throw;
  }
}

AvatarLoadResult FinishModelImport(const Ref<GameObject>& root, const std::string& path, bool attachPose) {
  // Checked first, so a file without anything to draw is turned away before components are added
  // to it.
  if (!AvatarModelUtil::HasMeshRenderer(root)) return FailAndDestroy(root, kNoMeshRenderer);
  const auto [rig, failure] = AvatarModelUtil::PrepareRig(root, attachPose);
  if (!rig) return FailAndDestroy(root, failure);
  const auto source = root->AddComponent<AvatarSourceInfo>();
  source->SetFileSource(path, AvatarModelUtil::ReadHeaderFlag(path));
  source->SetRig(rig);
  source->ReadFbxSkeleton();
  AvatarModelUtil::ReplaceMaterials(root);
  if (const auto animation = root->GetComponent<engine::Animation>()) engine::Object::DestroyImmediate(animation);
  return {true, root, {}};
}

AvatarLoadResult FinishVrmImport(const Ref<GameObject>& root, const std::vector<Ref<Transform>>& nodes,
                                 const std::string& path, bool attachPose, const engine::VrmModel& model) {
  // The component searches below pass no flag for inactive objects, so the root has to be active
  // before they run.
  root->SetActive(true);
  AvatarModelUtil::ReplaceMaterials(root);
  for (const auto& renderer : root->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) renderer->SetEnabled(true);

  // Humanoid bones in the order of the pairs table; the first registration of a bone wins.
  std::vector<std::pair<engine::HumanBodyBones, Ref<Transform>>> found;
  for (const auto& pair : BoneAliasTable::HumanBonePairs()) {
    for (const engine::VrmHumanBone& human : model.humanBones) {
      if (human.bone != pair.bone) continue;
      // A negative node number becomes a huge unsigned value here, so the single size test below
      // rejects it too.
      const auto at = static_cast<size_t>(human.node);
      if (at < nodes.size() && nodes[at]) found.emplace_back(pair.bone, nodes[at]);
      // The search ends at the first entry for this bone even when its node is invalid; a later
      // duplicate does not take its place.
      break;
    }
  }
  // The root's own components go (the children keep theirs).
  for (const auto& component : root->GetAllComponents()) {
    // This has to happen before the bone map, the rig and the source info are added to the root,
    // or they would be removed as well. The Transform stays because it holds the object's place in
    // the hierarchy.
    if (!engine::DynamicRefCast<Transform>(component)) engine::Object::DestroyImmediate(component);
  }
  // With no usable humanoid bone no map is added, and PrepareRig runs without one.
  if (!found.empty()) {
    const auto map = root->AddComponent<HumanoidBoneMap>();
    for (const auto& [bone, transform] : found) map->Register(bone, transform);
  }
  const auto [rig, failure] = AvatarModelUtil::PrepareRig(root, attachPose);
  if (!rig) return FailAndDestroy(root, failure);
  const auto source = root->AddComponent<AvatarSourceInfo>();
  source->SetPackageSource(path);
  source->SetRig(rig);
  return {true, root, {}};
}

// Reads the file on a worker thread (read(path, name) gives the model), then finishes on the main
// thread (finish(model) builds and prepares the avatar).
template <class Model>
engine::IEnumerator ImportRoutine(AvatarLoadTask& task, std::string path, std::chrono::milliseconds timeout,
                                  std::function<Model(const std::string&, const std::string&)> read,
                                  std::function<AvatarLoadResult(Model&)> finish) {
  const std::string name = AvatarSourceInfo::FileStem(path);
  // The worker gets its own copies of the path, the name and the reader, so the other thread never
  // touches this coroutine's frame.
  auto worker = engine::WorkerTask<Model>::Start([path, name, read] { return read(path, name); }, timeout);
  // The task resumes the routine after the worker has stopped waiting, from a call on the main
  // thread, which is why finish may create engine objects.
  co_yield worker;
  std::optional<Model> model = worker->TakeValue();
  if (!model) {
    const std::string error = worker->Error();
    Debug::LogError("avatar import: '" + path + "' could not be loaded: " + error);
    task.SetResult(Failed(error));
    co_return;
  }
  // If finish throws, SetResult is never reached and the exception leaves through the routine into
  // the task.
  task.SetResult(finish(*model));
}

}  // namespace

// An unsupported type is reported through an already completed task, so callers wait for and read
// the answer in the same way in all cases.
std::shared_ptr<AvatarLoadTask> AvatarModelUtil::LoadAvatarAsync(const std::string& path, bool attachPose) {
  const std::string ext = LowerExtension(path);
  if (ext == lit::kModelExtension) return LoadModelAsync(path, attachPose);
  if (ext == lit::kVrmExtension) return LoadVrmAsync(path, attachPose);
  if (ext == lit::kPackageExtension) return AvatarPackageLoader::LoadAsync(path, attachPose);
  Debug::LogWarning("avatar import: unsupported file type " + ext);
  return AvatarLoadTask::Completed(Failed("unsupported file type " + ext));
}

std::shared_ptr<AvatarLoadTask> AvatarModelUtil::LoadModelAsync(const std::string& path, bool attachPose,
                                                                const ModelImportOptions& options) {
  // This lambda is not a coroutine itself. It passes its captures to ImportRoutine, whose by-value
  // parameters live in the coroutine frame and so outlast the lambda.
  return AvatarLoadTask::Start([=](AvatarLoadTask& task) {
    return ImportRoutine<engine::ModelScene>(
        task, path, options.timeout, &engine::ModelFileReader::Read, [path, attachPose](engine::ModelScene& scene) {
          const Ref<GameObject> root = engine::ModelSceneBuilder::Build(scene);
          // The guard can begin only once Build has returned, because before that there is no root
          // to destroy.
          return Guarded(root, [&] { return FinishModelImport(root, path, attachPose); });
        });
  });
}

std::shared_ptr<AvatarLoadTask> AvatarModelUtil::LoadVrmAsync(const std::string& path, bool attachPose,
                                                              const ModelImportOptions& options) {
  return AvatarLoadTask::Start([=](AvatarLoadTask& task) {
    return ImportRoutine<engine::VrmModel>(
        task, path, options.timeout, &engine::VrmReader::ReadFile, [path, attachPose](engine::VrmModel& model) {
          std::vector<Ref<Transform>> nodes;
          // Build also fills nodes, which FinishVrmImport indexes with the node numbers of the
          // VRM's humanoid bones.
          const Ref<GameObject> root = engine::ModelSceneBuilder::Build(model.scene, {}, &nodes);
          return Guarded(root, [&] { return FinishVrmImport(root, nodes, path, attachPose, model); });
        });
  });
}

// Adds the rig and, if asked, the pose. On failure the rig reference is empty and the text says
// why, but the added component stays on the root, so the caller must dispose of the root, as both
// Finish functions do.
std::pair<Ref<RestPoseSolver>, std::string_view> AvatarModelUtil::PrepareRig(const Ref<GameObject>& root, bool attachPose) {
  const auto rig = root->AddComponent<RestPoseSolver>();
  if (!rig->ComputeRestPose()) return {Ref<RestPoseSolver>(), kNoSkeleton};
  if (attachPose && !AttachSkeletonPose(root, BoneAliasTable::AliasLists().At(BoneAliasTable::HipsKey()))) {
    return {Ref<RestPoseSolver>(), kHipsNotFound};
  }
  return {rig, {}};
}

bool AvatarModelUtil::ReadHeaderFlag(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Debug::Log(path + " was not found; its header was not read");
    return false;
  }
  char buffer[1024] = {};
  in.read(buffer, sizeof buffer);
  // The whole buffer is searched; bytes not read stay zero.
  return std::string_view(buffer, sizeof buffer).find(lit::kHeaderMarker) != std::string_view::npos;
}

bool AvatarModelUtil::HasMeshRenderer(const Ref<GameObject>& object) {
  if (!object) return false;
  // The flag includes inactive objects, so a model whose meshes are switched off still counts as
  // drawable.
  return static_cast<bool>(object->GetComponentInChildren<engine::MeshRenderer>(true)) ||
         static_cast<bool>(object->GetComponentInChildren<engine::SkinnedMeshRenderer>(true));
}

// Finds the first transform, in hierarchy order, whose name contains one of the aliases, ignoring
// case. The order of the aliases has no influence. The alias "hips" matches "Rig:Hips", but also
// "HipsHelper" if that comes earlier. An empty alias would match the very first transform.
Ref<GameObject> AvatarModelUtil::FindByAliases(const Ref<GameObject>& root, std::span<const std::string> names) {
  std::unordered_set<std::string> lowered;
  for (const std::string& name : names) lowered.insert(InvariantCase::ToLower(name));
  for (const auto& t : root->GetComponentsInChildren<Transform>()) {
    const std::string name = InvariantCase::ToLower(t->name());
    for (const std::string& alias : lowered) {
      if (name.find(alias) != std::string::npos) return t->gameObject();
    }
  }
  return Ref<GameObject>();
}

Ref<SkeletonPose> AvatarModelUtil::AttachSkeletonPose(const Ref<GameObject>& root, std::span<const std::string> hipAliases) {
  const Ref<GameObject> hips = FindByAliases(root, hipAliases);
  if (!hips) {
    Debug::Log("avatar import: no hips bone was found by name");
    return Ref<SkeletonPose>();
  }
  // The pose component goes on the parent of the hips, so a hips bone at the top of the hierarchy
  // is refused. PrepareRig reports this case and a missing hips bone with the same text; the log
  // tells them apart.
  const Ref<Transform> parent = hips->transform()->parent();
  if (!parent) {
    Debug::Log("avatar import: the hips bone '" + hips->name() + "' has no parent");
    return Ref<SkeletonPose>();
  }
  const auto pose = parent->gameObject()->AddComponent<SkeletonPose>();
  pose->Setup(hips->transform());
  return pose;
}

std::vector<Ref<engine::Renderer>> AvatarModelUtil::ReplaceMaterials(const Ref<GameObject>& root) {
  const Ref<engine::Material> material = engine::MaterialResource::Load(lit::kDefaultMaterialPath);
  std::vector<Ref<engine::Renderer>> renderers = root->GetComponentsInChildren<engine::Renderer>();
  for (const auto& renderer : renderers) {
    // The slot count is kept, because a mesh with three sub-meshes needs three entries to be drawn
    // in full. All slots share the one loaded material.
    renderer->SetSharedMaterials(std::vector<Ref<engine::Material>>(renderer->sharedMaterials().size(), material));
  }
  return renderers;
}

}  // namespace appweave
