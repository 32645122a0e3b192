/*
 * Owns a posed character for a studio view and moves it between its rest pose, new bone offsets
 * and poses copied from other characters. The constructor records each bone's local position and
 * rotation before anything here writes a pose, and those lists are never updated later. Pose
 * changes go through WritePose first and are then passed on to the rig, if there is one, because
 * the rig copies from the pose. Bones are matched between characters by index alone.
 */
#include "app/ui/studio/SceneCharacterObject.h"

#include <algorithm>

#include "app/avatar/SkeletonPose.h"
#include "app/avatar/SkeletonRig.h"
#include "app/core/TakeDetails.h"
#include "app/foundation/CommonExtensionsTransform.h"
#include "app/foundation/TransformUtil.h"
#include "platform/engine/core/Transform.h"

namespace appweave {

SceneCharacterObject::SceneCharacterObject(const engine::Ref<engine::GameObject>& characterTemplate,
                                           TakeDetails& rigDescription, const ViewportCamera& view)
    : character_(SceneObjects::BindCharacter(rigDescription, characterTemplate)) {
  character_.Object->SetName(kObjectName);
  character_.Pose->Switches().ikEnabled = false;
  TransformUtil::HideAll(character_.DisplayComponents);
  const auto bones = character_.Pose->Bones();
  restPositions_.reserve(bones.size());
  restRotations_.reserve(bones.size());
  for (const BoneHandle& bone : bones) {
    restPositions_.push_back(bone.Transform()->localPosition());
    restRotations_.push_back(bone.Transform()->localRotation());
  }
  // Sized once for the copy methods, which index them by this character's bone count; that count
  // must not change afterwards.
  posePositions_.resize(bones.size());
  poseRotations_.resize(bones.size());
  CommonExtensions::SetLayerRecursive(character_.Object, view.SceneLayer());
  character_.Object->transform()->SetPosition(view.StagePosition());
  character_.Object->SetActive(false);
  ApplyRestPose();
}

void SceneCharacterObject::ApplyRestPose() {
  character_.Pose->WritePose(restPositions_, restRotations_);
  if (character_.Rig) character_.Rig->CopyPoseFrom(character_.Pose, false);
}

// The offsets are set while the character stands at rest, so a pose copied earlier does not leak
// into them. The closing call brings the rest pose back on top of the new offsets, for the pose
// and the rig alike.
void SceneCharacterObject::ApplyBoneOffsets(const std::vector<engine::Vector3>& offsets) {
  ApplyRestPose();
  character_.Pose->SetBoneOffsetsAndCaptureRest(offsets);
  if (character_.Rig) character_.Rig->ApplyBoneOffsets(offsets);
  ApplyRestPose();
}

void SceneCharacterObject::CopyPoseFrom(const CharacterParts& other) {
  const auto own = character_.Pose->Bones();
  const auto theirs = other.Pose->Bones();
  // With 5 bones here and 3 in the other character, bones 0 to 2 come from the other and bones 3
  // and 4 are read back from this one, so the whole list can be written at once. With 7 in the
  // other, its last two are ignored.
  const std::size_t shared = std::min(own.size(), theirs.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    const BoneHandle& source = i < shared ? theirs[i] : own[i];
    posePositions_[i] = source.Transform()->localPosition();
    poseRotations_[i] = source.Transform()->localRotation();
  }
  character_.Pose->WritePose(posePositions_, poseRotations_);
  if (character_.Rig) character_.Rig->CopyPoseFrom(character_.Pose, false);
}

void SceneCharacterObject::CopyRotationsFrom(const CharacterParts& other) {
  const auto own = character_.Pose->Bones();
  const auto theirs = other.Pose->Bones();
  const std::size_t shared = std::min(own.size(), theirs.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    // Positions are read from the live bones, not from the rest lists, so offsets applied since
    // construction are kept.
    posePositions_[i] = own[i].Transform()->localPosition();
    poseRotations_[i] = (i < shared ? theirs[i] : own[i]).Transform()->localRotation();
  }
  character_.Pose->WritePose(posePositions_, poseRotations_);
  if (character_.Rig) character_.Rig->CopyPoseFrom(character_.Pose, false);
}

std::vector<engine::Ref<engine::Transform>> SceneCharacterObject::BoneTransforms() const {
  std::vector<engine::Ref<engine::Transform>> transforms;
  BoneTransforms(transforms);
  return transforms;
}

void SceneCharacterObject::BoneTransforms(std::vector<engine::Ref<engine::Transform>>& out) const {
  out.clear();
  for (const BoneHandle& bone : character_.Pose->Bones()) out.push_back(bone.Transform());
}

// Needs a character with at least one bone, as does BoneBounds.
engine::Ref<engine::Transform> SceneCharacterObject::RootParent() const {
  return character_.Pose->Bones()[0].Transform()->parent();
}

engine::Bounds SceneCharacterObject::BoneBounds() const {
  const auto bones = character_.Pose->Bones();
  // Starts as a zero-size box at the first bone; starting from an empty box at the origin would
  // pull the origin into the result.
  engine::Bounds box(bones[0].Transform()->position(), engine::Vector3::zero);
  for (const BoneHandle& bone : bones) box.Encapsulate(bone.Transform()->position());
  return box;
}

void SceneCharacterObject::SetActive(bool active) { character_.Object->SetActive(active); }

// The class has no destructor that does this, so whoever holds the character calls it when
// finished with it.
void SceneCharacterObject::Destroy() { engine::Object::Destroy(character_.Object); }

}  // namespace appweave
