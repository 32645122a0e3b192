/*
 * Connects the application core to the avatar library by turning core records and interfaces into
 * library objects and back. A load is wrapped so that polling the core's awaitable drives the
 * library's task, and the loaded root is then reached through an adapter. Building copies a record
 * to a descriptor, derives its solver definition from the avatar file, applies the stored set-up
 * and passes the result to the builder. FinishCharacter gives a character the avatar model that
 * BindAvatarToCharacter requires and CharacterOf prefers. The service object keeps no state
 * between calls.
 */
#include "app/core/AvatarServices.h"

#include "app/avatar/AvatarBuilder.h"
#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarLoadTask.h"
#include "app/avatar/AvatarMeshBuilder.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarModelUtil.h"
#include "app/avatar/AvatarSlot.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/SolverHost.h"
#include "app/core/AvatarSlotAdapter.h"
#include "app/core/ImportedModelAdapter.h"
#include "app/core/StoredAvatarDefinition.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {
namespace {

// The loader's task seen as the core's awaitable: each poll advances the task, and once it is
// done its triple (or its fault) becomes the value.
class LoadTaskResult final : public AsyncResult<ModelLoadResult> {
 public:
  explicit LoadTaskResult(std::shared_ptr<AvatarLoadTask> task) : task_(std::move(task)) { Pump(); }
  bool keepWaiting() override {
    Pump();
    return !IsDone();
  }

 private:
  // The first test matters after completion: task_ is released at the end, so a later poll must
  // return before touching it. The task is tested again after the advance, so the poll that
  // finishes the load also publishes its value.
  void Pump() {
    if (IsDone()) return;
    if (!task_->IsDone()) task_->keepWaiting();
    if (!task_->IsDone()) return;
    ModelLoadResult result;
    if (task_->IsFaulted()) {
      result.Fault = task_->Exception();
    } else {
      const AvatarLoadResult& loaded = task_->Result();
      result.Ok = loaded.ok;
      result.Root = loaded.root;
      if (!loaded.ok) result.Error = loaded.error;
    }
    SetResult(std::move(result));
    task_.reset();
  }

  std::shared_ptr<AvatarLoadTask> task_;
};

// For meshes that came with a file read just to derive a definition. The list can be absent and
// can hold empty entries.
void DestroyMeshes(const AvatarFileData& data) {
  if (!data.meshes) return;
  for (const auto& mesh : *data.meshes) {
    if (mesh) engine::Object::DestroyImmediate(mesh);
  }
}

}  // namespace

std::shared_ptr<AsyncResult<ModelLoadResult>> AvatarServices::LoadAvatarAsync(const std::string& path) {
  return std::make_shared<LoadTaskResult>(AvatarModelUtil::LoadAvatarAsync(path, false));
}

std::shared_ptr<IImportedModel> AvatarServices::ModelOf(const engine::Ref<engine::GameObject>& root) {
  return std::make_shared<ImportedModelAdapter>(root);
}

// Copies field by field, so a new record field reaches the builder only when it is added here too.
std::shared_ptr<AvatarDescriptor> AvatarServices::ToAvatarDescriptor(const AvatarDescriptorRecord& record) {
  auto d = std::make_shared<AvatarDescriptor>();
  d->Id = record.Id;
  d->Name = record.Name;
  d->Selected = record.Selected;
  d->IsNew = record.IsNew;
  d->sourcePath = record.sourcePath;
  d->avatarFilePath = record.avatarFilePath;
  d->fromModelFile = record.fromModelFile;
  d->headerFlag = record.headerFlag;
  d->unitIsCentimetres = record.unitIsCentimetres;
  d->boneNames = record.boneNames;
  d->rootIsNull = record.rootIsNull;
  return d;
}

// Builds a throwaway skeleton from the file, runs the solver set-up on it and returns the
// definition the set-up hands to its callback. The object and the meshes are destroyed both on
// success and on a throw from the build or set-up.
std::shared_ptr<ISkeletonDefinitionA> AvatarServices::DefinitionFromAvatarFile(const std::string& path) {
  const AvatarFileData data = AvatarMeshBuilder::ReadAvatarFile(path);
  engine::Ref<engine::GameObject> root;
  std::shared_ptr<ISkeletonDefinitionA> definition;
  try {
    // Built as the builder builds it, so the matched bones are the ones the avatar will have.
    root = AvatarBuilder::BuildSkinnedMeshObject(data, false);
    const auto rig = root->AddComponent<RestPoseSolver>();
    rig->ComputeRestPose();
    engine::IEnumerator setup = SolverHost::CreateRoutine(
        RigMappingAsset::Instance(), rig, [&definition](std::shared_ptr<ISkeletonDefinitionA> d) { definition = std::move(d); });
    // Runs the set-up to its end within this call, with no frames in between, so the callback's
    // reference to the local definition stays valid.
    while (setup.MoveNext()) {
    }
  } catch (...) {
    // Still empty when the builder itself threw.
    if (root) engine::Object::DestroyImmediate(root);
    DestroyMeshes(data);
    throw;
  }
  engine::Object::DestroyImmediate(root);
  DestroyMeshes(data);
  if (!definition) throw InvalidDataError("avatar file '" + path + "': no body-solver definition could be made from it");
  return definition;
}

// Order matters: the definition must exist before Restore is given it, and must carry the stored
// set-up before the descriptor goes to the builder.
engine::Ref<engine::Component> AvatarServices::BuildAvatar(const AvatarDescriptorRecord& record, bool renderersEnabled) {
  const std::shared_ptr<AvatarDescriptor> descriptor = ToAvatarDescriptor(record);
  IAppCore& core = AppCoreSeam::Get();
  IWorkspace* workspace = core.CurrentWorkspace();
  if (workspace == nullptr) throw ArgumentMissingError("BuildAvatar: there is no current workspace");
  // Resolving refuses a path that leaves the workspace before anything is read.
  descriptor->definition = DefinitionFromAvatarFile(core.ResolveRelative(*workspace, descriptor->avatarFilePath));
  // The set-up the studio wrote for the avatar, when it has one.
  StoredAvatarDefinition::Restore(record, *descriptor->definition);
  return AvatarBuilder::BuildAvatar(descriptor, renderersEnabled);
}

void AvatarServices::BindAvatarToCharacter(const engine::Ref<engine::Component>& avatar,
                                           const engine::Ref<engine::GameObject>& character) {
  const auto built = engine::DynamicRefCast<AvatarComponent>(avatar);
  if (!built || !built->solverHost) throw InvalidOperationError("BindAvatarToCharacter: not a built avatar");
  built->solverHost->BindRig(RequireAvatarModel(character)->CreateRigSource());
}

CharacterParts AvatarServices::CharacterOf(const engine::Ref<engine::GameObject>& character) {
  CharacterParts parts;
  if (!character) return parts;
  parts.Object = character;
  const engine::Ref<AvatarModel> model = character->GetComponentInChildren<AvatarModel>(true);
  // The model's own link wins; a search of the character stands in when there is no model or its
  // link is unset. The rig below follows the same rule.
  parts.Pose = model && model->pose ? model->pose : character->GetComponentInChildren<SkeletonPose>(true);
  parts.Rig = model && model->overlaySource ? model->overlaySource : character->GetComponentInChildren<SkeletonRig>(true);
  // What shows the character: its renderers below its own object (hiding one on the character's
  // object would deactivate the whole character, pose included).
  for (const auto& renderer : character->GetComponentsInChildren<engine::Renderer>(true)) {
    if (renderer->gameObject() != character) parts.DisplayComponents.push_back(renderer);
  }
  return parts;
}

// Reuses the solver, source info and model it finds, so a repeated call does not add them again.
// The model's rig and source info are replaced on each call, while a pose or overlay source
// already set is kept.
void AvatarServices::FinishCharacter(const engine::Ref<engine::GameObject>& character, const std::string& restPoseText) {
  if (!character) throw ArgumentMissingError("FinishCharacter: no character");
  engine::Ref<RestPoseSolver> rest = character->GetComponentInChildren<RestPoseSolver>(true);
  if (!rest) rest = character->AddComponent<RestPoseSolver>();
  // A capture that reports success but holds zero bones counts as a miss too, and the fallback
  // then runs on the same solver.
  if (!rest->ComputeRestPose(restPoseText) || rest->BoneCount() == 0) {
    engine::Debug::Log("character '" + character->name() + "' has no '" + restPoseText +
                       "' object; its rest pose is taken from its largest skeleton");
    rest->ComputeRestPose();
  }
  engine::Ref<AvatarSourceInfo> info = character->GetComponentInChildren<AvatarSourceInfo>(true);
  if (!info) info = character->AddComponent<AvatarSourceInfo>();
  info->Init(rest);
  engine::Ref<AvatarModel> model = character->GetComponentInChildren<AvatarModel>(true);
  if (!model) model = character->AddComponent<AvatarModel>();
  model->rig = rest;
  model->sourceInfo = info;
  if (!model->pose) model->pose = character->GetComponentInChildren<SkeletonPose>(true);
  if (!model->overlaySource) model->overlaySource = character->GetComponentInChildren<SkeletonRig>(true);
}

// Adds a new slot component on each call, without looking for one already on the object.
std::shared_ptr<IAvatarSlot> AvatarServices::AddSlot(const engine::Ref<engine::GameObject>& object) {
  if (!object) throw ArgumentMissingError("AddSlot: no object");
  return std::make_shared<AvatarSlotAdapter>(object->AddComponent<AvatarSlot>());
}

}  // namespace appweave
