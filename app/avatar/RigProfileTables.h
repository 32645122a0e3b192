// `RigProfileTables`: the first-generation solver's tables profile. It keeps the rig's sixteen
// limb chains (from the avatar's bone-name alias table), answers which rig transform and which
// profile bone carry a keypoint, holds the per-side pair value handed to the solver with each
// pose, captures the rig's current pose for the solver, and owns the four finger rotation tables
// that the limb solver and the hand inputs read.
//
// Main thread only (it reads engine transforms); the finger tables are constants, readable from
// any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/avatar/CheckResult.h"
#include "app/avatar/RigProfileBase.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

class SkeletonPose;

// Five fingers (thumb, index, middle, ring, little: the order of joint types 7-11 and 12-16) of
// three joint rotations each (0 the finger's first joint, 2 its last).
using FingerRotationTable = std::array<std::array<engine::Quaternion, 3>, 5>;

class RigProfileTables : public RigProfileBase {
 public:
  // Failure code of Bind when the base binding refuses the definition built from the chains.
  static constexpr int32_t kBaseBindFailed = 110;

  RigProfileTables();
  ~RigProfileTables() override;

  // Builds a fresh definition whose slots carry each alias chain's rig bones with the layout's
  // keypoints and kinds, records which keypoint every chain transform carries, binds the base,
  // gives the base's rest pose identity rotations and returns the rig checks' result. A failed
  // base binding gives a failure (kBaseBindFailed) before the rest pose is touched. A chain
  // shorter than its layout throws IndexError part-way (earlier slots keep their new entries);
  // a chain transform the rig does not know throws.
  CheckResult Bind(engine::Ref<SkeletonPose> pose, engine::Ref<RestPoseSolver> rig,
                   std::shared_ptr<IBoneNameAliasTable> aliases);

  // The transform at keypoint's place in its alias chain, for keypoints 1 to 54; null for any
  // other value. Needs a bound profile (InvalidOperationError otherwise); a chain too short for
  // the keypoint's place throws IndexError.
  engine::Ref<engine::Transform> GetJointTransform(int32_t keypoint) const;
  // The keypoint's position in its chain, -1 outside 1 to 54. Needs no bound profile.
  static int32_t KeypointChainDepth(int32_t keypoint);
  // Position in Bones() of GetJointTransform(keypoint); 0 when the profile does not hold it.
  int32_t GetJointBoneIndex(int32_t keypoint) const;
  // The keypoint a chain transform carries; throws IndexError for any other transform.
  int32_t GetTransformKeypoint(const engine::Ref<engine::Transform>& transform) const;

  // Stores value, exchanged when forceSwap, or when useGlobalSwap and the application's mirror
  // setting is on (the setting is read only then). Once set the pair value stays set.
  void SetPairValue(bool useGlobalSwap, bool forceSwap, engine::Vector2 value);
  const std::optional<engine::Vector2>& PairValue() const { return pairValue_; }

  // A new snapshot of the profile bones as they stand now: locals from the live world matrices,
  // and pair flags {x > 0.5, y > 0.5} when a pair value was set (none otherwise).
  std::shared_ptr<IRigWorldPoseSnapshot> CaptureWorldPose();

  const engine::Ref<SkeletonPose>& Pose() const { return pose_; }
  const std::shared_ptr<IBoneNameAliasTable>& Aliases() const { return aliases_; }
  const std::shared_ptr<IRigBoneFlags>& BoneFlags() const { return boneFlags_; }
  const engine::Ref<RestPoseSolver>& Rig() const { return rig_; }

  // The finger rotation tables. B is A mirrored across the x plane: (x, y, z, w) -> (x, -y, -z, w).
  // CurledFingersA / FlatFingersA belong to hand A (types 7-11), the B tables to hand B.
  static const FingerRotationTable& CurledFingersA();
  static const FingerRotationTable& CurledFingersB();
  static const FingerRotationTable& FlatFingersA();
  static const FingerRotationTable& FlatFingersB();

 private:
  engine::Ref<SkeletonPose> pose_;
  std::shared_ptr<IBoneNameAliasTable> aliases_;
  std::shared_ptr<IRigBoneFlags> boneFlags_;
  std::unordered_map<const engine::Transform*, int32_t> keypointOfTransform_;
  engine::Ref<RestPoseSolver> rig_;
  std::optional<engine::Vector2> pairValue_;
  std::vector<engine::Matrix4x4> localMatrices_;
  std::vector<engine::Matrix4x4> worldMatrices_;
};

}  // namespace appweave
