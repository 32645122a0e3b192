// `SkeletonPose`: the component on an avatar's rig that maps the 55-bone skeleton onto the rig's
// transforms. It records the rig's bones as a flat pre-order list of BoneHandle records, keeps the
// rest pose, resets the rig to it, puts the arms-down presets on it and puts poses on it (the
// entry points of pose application, implemented in SkeletonPoseApply.cpp).
//
// On a rig whose transform tree is the standard hierarchy, children in bone-index order, bone i
// of the component is bone i of SkeletonDefinition; every operation that takes a skeleton bone
// index relies on that. Parents always precede their children in the bone list.
//
// Main thread only: every operation reads or writes engine transforms.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/avatar/BoneHandle.h"
#include "app/avatar/RestPoseSnapshot.h"
#include "app/avatar/seams/IkRigSeam.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// Switches that callers keep on the pose component (the character objects clear the first, the
// devices clear them all before applying a pose). Pose application here does not read them.
struct SkeletonPoseSwitches {
  bool ikEnabled = true;
  bool footIk = true;
  bool handIk = true;
};

class SkeletonPose : public engine::Component {
 public:
  SkeletonPose() = default;
  // Copies settings and the bone record; the copy's handles name the copy as owner. Object
  // copies (engine Instantiate) then point the transforms at the copied tree (RemapReferences).
  SkeletonPose(const SkeletonPose& other);
  ~SkeletonPose() override = default;

  void RemapReferences(const engine::ObjectRemap& remap) override;

  // ---- set-up of the bone list ----
  // Rebuilds the bone list by a pre-order walk from the component's own transform: with a
  // filter, only transforms that are live members of it are recorded, and a bone's parent is its
  // nearest recorded ancestor; then CaptureRestOffsets. The name cache is not touched.
  void Init(std::optional<std::span<const engine::Ref<engine::Transform>>> filter);
  // Init with every active transform under the component's object, its own included.
  void InitAll();
  // Init with the transforms FindTransformsByNames finds for names.
  void InitByNames(std::span<const std::string> names);
  // InitByNames with the other component's bone names: the same bones, by name.
  void InitFromOther(SkeletonPose& other);
  // The filter is the root's parent, the root and all its descendants (pre-order); root is kept
  // in Root(); Init; then a new rest snapshot (HasRestSnapshot() unchanged).
  void Setup(const engine::Ref<engine::Transform>& root);

  // ---- name lookups ----
  // Pre-order walk from the component's own transform; a match's own descendants are not
  // searched, and a later match in pre-order replaces an earlier one. Logs an information
  // message and returns none when nothing matches.
  engine::Ref<engine::Transform> FindTransformByName(std::string_view name) const;
  std::vector<engine::Ref<engine::Transform>> FindTransformsByNames(std::span<const std::string> names) const;
  // The bones' transform names, rebuilt when missing or of another length than the bone list.
  const std::vector<std::string>& GetBoneNames();
  // The first bone whose transform is the given live object; null when none. The pointer stays
  // valid until the next set-up.
  const BoneHandle* FindBone(const engine::Ref<engine::Transform>& transform) const;

  // ---- matrices ----
  std::vector<engine::Matrix4x4> GetWorldMatrices() const;
  std::vector<engine::Matrix4x4> GetLocalMatrices() const;
  // One matrix per bone, else nothing happens: bone by bone, world position = translation
  // column, world rotation = MatrixUtil::ExtractRotation.
  void ApplyWorldMatrices(std::span<const engine::Matrix4x4> matrices);

  // ---- rest pose ----
  void CaptureRestOffsets();
  void CaptureRest();
  // Finger bones take their recorded rest offsets, every other bone i entry i of offsets (one
  // per bone, metres); then a new rest snapshot and HasRestSnapshot() becomes true.
  void SetBoneOffsetsAndCaptureRest(std::span<const engine::Vector3> offsets);
  void ResetToRestPose();
  // Rest pose, then LeftArm Euler(0, 0, 60) and RightArm Euler(0, 0, -60).
  void ApplyArmsDownPose();
  // Arms down, then both hands Euler(-90, 0, 0).
  void ApplyArmsDownPalmsPose();

  // ---- pose application (SkeletonPoseApply.cpp) ----
  // positions and rotations: one entry per bone in skeleton order, changed in place by the steps.
  // Empty arrays log an error and leave the rig untouched. A component without an IK rig skips
  // the IK pass; without a rest snapshot the finger rest step is skipped.
  // Root step, IK pass, finger rest step, write, mirror step.
  void ApplyPose(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations);
  // Root step, IK pass, write, finger preset (1, 2, else neutral), mirror step.
  void ApplyPoseWithOption(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations,
                           int32_t option);
  // Root step, IK pass, write, world rotations of HandsWithFingers from handRotations (32
  // entries), mirror step.
  void ApplyPoseWithReference(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations,
                              std::span<const engine::Quaternion> handRotations);
  // Bone 0 local position and rotation, bone 1 local position, every bone from 1 its local
  // rotation. No other bone's position changes.
  void WritePose(std::span<const engine::Vector3> positions, std::span<const engine::Quaternion> rotations);
  // The mirror twin of a skeleton bone (left/right arm, finger and leg lists); the root, the
  // trunk and any other index are their own twin.
  static int32_t MirrorBoneIndex(int32_t bone);

  // ---- others ----
  // A bare copy of the rig (one object per bone at the bone's world pose, parents found by name)
  // with its own SkeletonPose set up by name on the copy of bone 0.
  engine::Ref<SkeletonPose> CreateCopy();
  // Logs the local positions of all bones but bone 0 as one information message.
  void LogLocalPositions() const;

  // ---- fields ----
  const std::shared_ptr<IIkRig>& IkRig() const { return ikRig_; }
  void SetIkRig(std::shared_ptr<IIkRig> ikRig) { ikRig_ = std::move(ikRig); }
  std::span<const BoneHandle> Bones() const { return bones_; }
  std::span<BoneHandle> MutableBones() { return bones_; }
  int32_t BoneCount() const { return static_cast<int32_t>(bones_.size()); }
  const std::optional<RestPoseSnapshot>& RestSnapshot() const { return restSnapshot_; }
  RestPoseSnapshot* MutableRestSnapshot() { return restSnapshot_ ? &*restSnapshot_ : nullptr; }
  bool HasRestSnapshot() const { return hasRestSnapshot_; }
  const engine::Ref<engine::Transform>& Root() const { return root_; }
  void SetRoot(engine::Ref<engine::Transform> root) { root_ = std::move(root); }
  const std::vector<engine::Vector3>& RestOffsets() const { return restOffsets_; }
  SkeletonPoseSwitches& Switches() { return switches_; }
  // Clears every switch (the devices do so before applying a pose).
  void ClearIkFlags() { switches_ = {false, false, false}; }

 private:
  void RecordBones(const std::vector<engine::Transform*>& recorded, const std::vector<int32_t>& parents);
  // The steps of pose application.
  static bool RootStep(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations);
  void IkPass(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations);
  void FingerRestStep(std::span<engine::Quaternion> rotations);
  void FingerPresetStep(int32_t option);
  void HandWorldRotationStep(std::span<const engine::Quaternion> handRotations);
  void MirrorStep();

  std::shared_ptr<IIkRig> ikRig_;
  std::vector<BoneHandle> bones_;
  std::optional<std::vector<std::string>> boneNames_;
  std::optional<RestPoseSnapshot> restSnapshot_;
  bool hasRestSnapshot_ = false;
  engine::Ref<engine::Transform> root_;
  std::vector<engine::Vector3> restOffsets_;
  SkeletonPoseSwitches switches_;
};

}  // namespace appweave
