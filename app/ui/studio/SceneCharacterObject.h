// `SceneCharacterObject`: one character placed in a studio 3D view: a copy of the character
// template shaped by a rig description, on the view's layer at its stage position, hidden until
// the studio shows it. It keeps the pose it had when built (its rest pose) and offers what the
// studio does with such a character: back to rest, new bone offsets, the pose of another
// character, its bone transforms, the object above its root bone, the box around its bones,
// showing and destroying. Main thread only.
#pragma once

#include <vector>

#include "app/core/SceneObjects.h"
#include "app/ui/studio/seams/ViewportCamera.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class TakeDetails;

class SceneCharacterObject {
 public:
  // The name every scene character object carries.
  static constexpr const char* kObjectName = "StudioSceneCharacter";

  SceneCharacterObject(const engine::Ref<engine::GameObject>& characterTemplate, TakeDetails& rigDescription,
                       const ViewportCamera& view);
  SceneCharacterObject(const SceneCharacterObject&) = delete;
  SceneCharacterObject& operator=(const SceneCharacterObject&) = delete;

  // Every bone back to the pose captured at construction (bone local positions beyond bone 1
  // stay as the rig has them).
  void ApplyRestPose();
  // New bone offsets (one per bone): the rest pose's rotations and root come back, the offsets
  // of the bones beyond bone 1 stay.
  void ApplyBoneOffsets(const std::vector<engine::Vector3>& offsets);
  // Takes the local pose of the other character's bones. Bones beyond the shorter of the two
  // bone lists keep their own pose (a character with more bones than this one is not read past
  // this one's count).
  void CopyPoseFrom(const CharacterParts& other);
  // Takes only the local rotations of the other character's bones (as far as both lists go): every
  // bone keeps its own offset, so a character fitted to other proportions keeps them.
  void CopyRotationsFrom(const CharacterParts& other);
  std::vector<engine::Ref<engine::Transform>> BoneTransforms() const;
  // The same into a list the caller keeps (its capacity is reused).
  void BoneTransforms(std::vector<engine::Ref<engine::Transform>>& out) const;
  engine::Ref<engine::Transform> RootParent() const;
  // The axis-aligned box around every bone's world position.
  engine::Bounds BoneBounds() const;
  void SetActive(bool active);
  void Destroy();

  const CharacterParts& Character() const { return character_; }

 private:
  CharacterParts character_;
  std::vector<engine::Vector3> restPositions_;
  std::vector<engine::Quaternion> restRotations_;
  std::vector<engine::Vector3> posePositions_;
  std::vector<engine::Quaternion> poseRotations_;
};

}  // namespace appweave
