// `RigProfileTablesB`: the second-generation profile of the incoming pose's skeleton. Beside the
// base profile it knows the 55-point keypoint layout (which rig transform, and which profile bone,
// carries each keypoint through the rig's bone-name alias table, and each keypoint's place in its
// chain), holds an optional pair value that becomes two flags of every captured pose, captures the
// rig's world pose every frame, and owns the finger and wrist rotation tables of both hands.
//
// Binding (Bind, RigProfileTablesBBind.cpp) builds a fresh definition from the alias table with
// the keypoint and kind of every chain position (RigChainLayout), sets the base profile up from it,
// gives both hands of the rest pose a fixed relaxed pose and runs the rig checks.
//
// Main thread only: binding and capture read engine transforms, and the capture reuses its work
// lists, so two captures must not overlap. The rotation tables are constants, readable from any
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/avatar/CheckResult.h"
#include "app/avatar/SkeletonPose.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/solver_gen2/BindingDataB.h"
#include "app/solver_gen2/RigBoneFlagsB.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

class RigProfileTablesB : public RigProfileBaseB {
 public:
  using FingerRotations = binding_data_b::FingerRotations;

  RigProfileTablesB();
  ~RigProfileTablesB() override;

  // Binds the profile to one rig: root is the rig's skeleton component (may be missing: the rig
  // checks then pass without recording bones), mapping its rig component (required), aliases its
  // bone-name alias table (required; ArgumentMissingError otherwise). Each call rebuilds the
  // profile: a new definition whose slots hold one entry per alias-chain transform (the layout's
  // keypoint and kind, weight 0), new bone flags, the keypoint lookup, the base set-up, then the
  // relaxed hands on RestPose and the rig checks.
  // - A chain shorter than its layout, or a chain transform the mapping does not know, throws
  //   IndexError (the steps before stay done).
  // - When the base set-up stops (the joint map fails validation), a first binding has nothing to
  //   pose: hands and checks are skipped and the result is a failure; a later binding poses and
  //   checks the profile its previous binding left.
  // Returns the rig checks' result; a failed check is also added to issues (when given) as an
  // issue with the check's code and message.
  CheckResult Bind(engine::Ref<SkeletonPose> root, engine::Ref<RestPoseSolver> mapping,
                   std::shared_ptr<IBoneNameAliasTable> aliases,
                   std::vector<RigValidationIssueB>* issues = nullptr);
  // Replaces the rotation of a profile bone's local rest matrix, keeping translation and scale;
  // globals are not recomputed.
  void SetLocalRotation(int32_t index, engine::Quaternion rotation);

  // The alias-chain transform at keypoint's place, for keypoints 1 to 54; null for any other
  // value. Throws InvalidOperationError before a binding, IndexError when the chain is too short.
  engine::Ref<engine::Transform> GetKeypointTransform(int32_t keypoint) const;
  // The keypoint's position in its chain (0 for keypoints 7, 17, 22 and 24, 2 for 27, ...); -1
  // outside 1 to 54. Reads no instance state.
  static int32_t KeypointChainDepth(int32_t keypoint);
  // The profile index of the keypoint's transform; 0 when it is not a profile bone (as for profile
  // bone 0). Keypoints outside 1 to 54 throw IndexError.
  int32_t GetKeypointBoneIndex(int32_t keypoint) const;
  // The keypoint a chain transform carries (the larger one for a transform of two keypoints);
  // IndexError for any other transform.
  int32_t GetKeypointOfTransform(const engine::Ref<engine::Transform>& transform) const;

  // Stores value, swapped to (y, x) when forceSwap, or when useGlobalSetting and the application's
  // pair-swap setting is on. Once set the pair value stays set.
  void SetPairValue(bool useGlobalSetting, bool forceSwap, engine::Vector2 value) override;
  const std::optional<engine::Vector2>& PairValue() const { return pairValue_; }

  // A new snapshot of the profile bones as they stand now: locals from the transforms' world
  // matrices, globals recomputed from the root, and pair flags {x > 0.5, y > 0.5} when a pair
  // value was set. Requires a bound profile with live bones.
  std::shared_ptr<RigWorldPoseSnapshot> CaptureWorldPose();
  // The same result written into snapshot, reusing its storage: no allocation once snapshot has
  // been filled by an earlier capture of this profile.
  void CaptureWorldPose(RigWorldPoseSnapshot& snapshot);

  const engine::Ref<SkeletonPose>& Root() const { return root_; }
  void SetRoot(engine::Ref<SkeletonPose> root) { root_ = std::move(root); }
  const std::shared_ptr<IBoneNameAliasTable>& AliasTable() const { return aliasTable_; }
  const std::shared_ptr<RigBoneFlagsB>& BoneFlags() const { return boneFlags_; }
  const engine::Ref<RestPoseSolver>& Mapping() const { return mapping_; }

  // Hand A's tables (joint types 7-11) and their mirrors for hand B (12-16); row f is the finger
  // of joint type 7 + f (or 12 + f), element j its joint j.
  static const FingerRotations& FingerPoseTableA();
  static const FingerRotations& FingerPoseTableB();
  static const FingerRotations& FingerRestPoseA();
  static const FingerRotations& FingerRestPoseB();
  // +10 and -10 degrees about Y, from the engine's Euler conversion.
  static engine::Quaternion WristRotationA();
  static engine::Quaternion WristRotationB();

 private:
  // Hand posing on RestPose: the wrist of arm slot armType, then the three joints of each of its
  // five finger slots, then the globals of the wrist's subtree.
  void PoseHand(JointType armType, JointType firstFinger, engine::Quaternion wrist, const FingerRotations& fingers);
  void FillCapturedLocals();

  engine::Ref<SkeletonPose> root_;
  std::shared_ptr<IBoneNameAliasTable> aliasTable_;
  std::shared_ptr<RigBoneFlagsB> boneFlags_;
  std::unordered_map<const engine::Transform*, int32_t> keypointByTransform_;
  engine::Ref<RestPoseSolver> mapping_;
  std::optional<engine::Vector2> pairValue_;
  std::vector<engine::Matrix4x4> capturedLocals_;
  std::vector<engine::Matrix4x4> capturedWorlds_;
};

}  // namespace appweave
