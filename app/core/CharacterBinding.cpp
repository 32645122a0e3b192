// Characters shaped by a take's body proportions, and the guarded avatar build.
#include <filesystem>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeDetails.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Transform.h"

namespace appweave::SceneObjects {
namespace {

// Treats a path made only of spaces, tabs or line breaks like an empty one.
bool HasNonBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") != std::string::npos; }

// The characters bound so far, oldest first; destroyed ones are dropped when the list is read.
std::vector<engine::Ref<engine::GameObject>>& BoundCharacters() {
  static std::vector<engine::Ref<engine::GameObject>> characters;
  return characters;
}

}  // namespace

// Prunes destroyed characters first, then returns the rig of the oldest remaining one that has
// any, inactive children included. Without such a character the reference is empty.
engine::Ref<RestPoseSolver> FirstBoundCharacterRig() {
  auto& characters = BoundCharacters();
  std::erase_if(characters, [](const engine::Ref<engine::GameObject>& c) { return !c; });
  for (const auto& character : characters) {
    if (auto rig = character->GetComponentInChildren<RestPoseSolver>(true)) return rig;
  }
  return engine::Ref<RestPoseSolver>();
}

// An installed avatar service decides what the parts are; otherwise they are looked up on the
// object and its children, and Pose or Rig may come back empty.
CharacterParts PartsOf(const engine::Ref<engine::GameObject>& character) {
  if (AvatarServicesSeam::IsInstalled()) return AvatarServicesSeam::Get().CharacterOf(character);
  CharacterParts parts;
  parts.Object = character;
  parts.Pose = character->GetComponentInChildren<SkeletonPose>(true);
  parts.Rig = character->GetComponentInChildren<SkeletonRig>(true);
  return parts;
}

// Copies the template, gives the copy the take's proportions, then builds the IK rig from the
// reshaped pose and sets the height. It also writes to details, which may gain default blend
// values and rig options.
CharacterParts BindCharacter(TakeDetails& details, const engine::Ref<engine::GameObject>& characterTemplate) {
  const engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(characterTemplate);
  CharacterParts parts = PartsOf(copy);
  if (!parts.Pose) {
    // The copy already exists in the scene, so it is removed before the throw.
    engine::Object::DestroyImmediate(copy);
    throw InvalidOperationError("Character template '" + characterTemplate->name() + "' has no skeleton pose");
  }
  const std::vector<engine::Vector3> points = details.GetPointList();
  parts.Pose->SetBoneOffsetsAndCaptureRest(points);
  // The rig gets the same points as the pose, which keeps the two in the same proportions.
  if (parts.Rig) parts.Rig->ApplyBoneOffsets(points);
  copy->SetName(details.Name + std::string(CoreTexts::kCharacterNameSeparator) + characterTemplate->name());
  parts.Pose->ResetToRestPose();

  const engine::Ref<IkRig> ik = copy->GetComponentInChildren<IkRig>(true);
  // A short list is replaced, not padded: {0.5, 0.2, 1} becomes four zeros. The four reads below
  // depend on this.
  if (details.Values.size() <= 3) details.Values.assign(4, 0.0f);
  if (!details.RigOptions) details.RigOptions = std::make_shared<IkRigOptions>();
  if (ik) {
    ik->BuildFromObject(*parts.Pose);
    ik->SetTargetBlend(details.Values[0], details.Values[1], details.Values[2], details.Values[3]);
    ik->Rebuild(*details.RigOptions);
  }

  // Feet on the floor: the left toe 0.03 m above the world origin's height.
  const auto bones = parts.Pose->Bones();
  // Indices 1 and 54 are read below, so a skeleton with fewer than 55 bones keeps its height.
  if (bones.size() > 54) {
    const float toe = bones[54].Transform()->position().y;
    const engine::Ref<engine::Transform> hips = bones[1].Transform();
    // A toe at 0.10 gives a shift of -0.07. Only the height changes.
    hips->SetPosition(hips->position() + engine::Vector3::up * (0.03f - toe));
  }
  if (AvatarServicesSeam::IsInstalled()) {
    AvatarServicesSeam::Get().FinishCharacter(copy, std::string(CoreTexts::kRestPoseText));
  }
  if (ik) parts.Pose->SetIkRig(std::static_pointer_cast<IkRig>(ik.shared()));
  std::erase_if(BoundCharacters(), [](const engine::Ref<engine::GameObject>& c) { return !c; });
  // Reached only when the steps above did not throw, so the list holds no half-bound character.
  BoundCharacters().push_back(copy);
  return parts;
}

// Reports failure through the log, not to the caller: holder.Value is assigned only when the build
// succeeds, and otherwise keeps what it held. A blank path or a missing file returns without a log
// entry, while a missing descriptor or workspace is logged.
void BuildFromDescriptor(const std::shared_ptr<AvatarDescriptorRecord>& descriptor, ComponentHolder& holder,
                         bool flagA, bool /*flagB: the builder takes one renderer switch*/) {
  try {
    if (!descriptor) throw InvalidOperationError("no avatar descriptor");
    if (!HasNonBlank(descriptor->avatarFilePath)) return;
    const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
    if (!ws) throw InvalidOperationError("no current workspace");
    const std::string file = StoragePaths::ResolveRelative(*ws, descriptor->avatarFilePath);
    std::error_code ec;
    // The error-code overload returns false instead of throwing when the file cannot be examined.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    holder.Value = AvatarServicesSeam::Get().BuildAvatar(*descriptor, flagA);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

}  // namespace appweave::SceneObjects
