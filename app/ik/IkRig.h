// `IkRig`: the per-character IK component. It refines a full-body pose (55 local positions and
// rotations of SkeletonDefinition) just before the pose is written to the bones: both arms are
// re-solved toward their hands, with the hand targets kept out of the body by the arm clearance;
// the legs may extend (the hips following) and a standing character tilts and pitches as its four
// posture weights say. It also holds the static avatar pass that puts an avatar into a relaxed
// stance, and the analytic two-bone limb solve both passes use.
//
// The rig works on 25 bones (SkeletonDefinition::Body25, parents before children); a bone's
// position there is its rig index. Matrices are the engine's column-major Matrix4x4; "world"
// means relative to the space of the skeleton root's parent. The companion IkRigBuilder (same
// game object; added with the rig when missing) owns the body shapes and clearance solvers.
//
// Implements the rig binding's IIkRig seam. Main thread only; the body pass allocates nothing once
// warm, and the avatar pass nothing after its first call on a thread.
//
// The members are defined by topic: IkRig.cpp (building, settings), IkRigBodyPass.cpp (body pass,
// arms, legs), IkRigPosture.cpp (stand weight, tilt, pitches), IkRigLimbCore.cpp (the limb solve
// and planar functions), IkRigAvatarPass.cpp (the avatar pass and its stance steps).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "app/avatar/seams/IkRigSeam.h"
#include "app/ik/AvatarPassState.h"
#include "app/ik/DebugActions.h"
#include "app/ik/RigBoneIndices.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class IkRigBuilder;
class SkeletonPose;

class IkRig : public engine::MonoBehaviour, public IIkRig {
 public:
  IkRig();
  // A copy keeps the four weights and the user object; it must be built anew (BuildFromObject).
  IkRig(const IkRig& other);

  // ---- building and settings (IkRig.cpp) ----
  // Binds the builder of this game object (adding one when missing) to the pose's bones, builds
  // the rig tables from the rig mapping's parent list and resets the stand weight and the feet
  // line. Throws IndexError for a pose with fewer than 55 bones, engine::MissingReference/
  // NullReferenceException for a bone without transform, InvalidDataError for a parent list that
  // does not make the 25 bones one tree in order. A detached rig (no game object) throws
  // engine::NullReferenceException.
  void BuildFromObject(SkeletonPose& pose);
  // LegExtendWeight, FootTiltWeight, TorsoPitchWeight, HeadPitchWeight, in this order.
  void SetTargetBlend(float legExtend, float footTilt, float torsoPitch, float headPitch);
  float LegExtendWeight() const { return legExtendWeight_; }
  void SetLegExtendWeight(float value) { legExtendWeight_ = value; }
  float FootTiltWeight() const { return footTiltWeight_; }
  void SetFootTiltWeight(float value) { footTiltWeight_ = value; }
  float TorsoPitchWeight() const { return torsoPitchWeight_; }
  void SetTorsoPitchWeight(float value) { torsoPitchWeight_ = value; }
  float HeadPitchWeight() const { return headPitchWeight_; }
  void SetHeadPitchWeight(float value) { headPitchWeight_ = value; }
  // A reference the rig holds for its owner; no operation of the rig uses it.
  const std::shared_ptr<void>& UserObject() const { return userObject_; }
  void SetUserObject(std::shared_ptr<void> value) { userObject_ = std::move(value); }
  // IkRigBuilder::Rebuild with options.
  void Rebuild(const IkRigOptions& options);
  // Sets the first (Scale) or second value of the builder's options and rebuilds. The getters and
  // these need a Rebuild before (InvalidOperationError).
  void RebuildWithScale(float value);
  void RebuildWithSecondValue(float value);
  float GetScale() const;
  float GetSecondValue() const;
  // Cell [a][b] of the ancestor table (true when a == b or a is an ancestor of b); indices outside
  // 0..24 throw IndexError.
  bool IsAncestorOrSelf(int32_t a, int32_t b) const;
  // From the gizmo pass: a red sphere of radius 0.01 at DebugHandTarget, then each debug action.
  void DrawGizmos();
  const std::shared_ptr<const DebugActionList>& DebugActions() const { return debugActions_; }
  void SetDebugActions(std::shared_ptr<const DebugActionList> actions) { debugActions_ = std::move(actions); }
  // The last left-hand target of the arm solve, shared by all rigs.
  static engine::Vector3 DebugHandTarget() { return debugHandTarget_; }

  // ---- body pass (IkRigBodyPass.cpp) ----
  // The seam's entry: SolveBody with the engine's frame time.
  void SolveBody(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations,
                 std::span<const BoneHandle> bones) override;
  // Refines the pose in place: positions, rotations and bones hold one entry per skeleton bone
  // (55); positions are read for bones 0 and 1 and written for the Hips, rotations read and written
  // for the 25 rig bones; every other rig bone's position is its transform's local position.
  // stepSeconds is the time step of the stand weight and the feet-line smoothing (default
  // Time.deltaTime). Needs BuildFromObject and Rebuild (InvalidOperationError); shorter arrays
  // throw IndexError. The arrays are untouched when it throws.
  void SolveBody(std::span<engine::Vector3> positions, std::span<engine::Quaternion> rotations,
                 std::span<const BoneHandle> bones, std::optional<float> stepSeconds);
  // One arm toward its hand (kept out of the body from |Scale| 0.06 on); bendAxis is the arm's
  // memory of its bend plane.
  void SolveArm(int32_t shoulder, int32_t upper, int32_t fore, int32_t hand, bool isLeft, engine::Vector3& bendAxis);
  // One leg with the leg-extension softness; drop receives how far the foot moved down, metres.
  // A leg of no length, or with its foot at its hip joint, is left as it is (drop 0).
  void SolveLeg(const LegBoneIndices& leg, engine::Vector3& bendAxis, float& drop);

  // ---- posture (IkRigPosture.cpp) ----
  // Moves StandWeight toward the standing score by 0.5 per second of stepSeconds. Skipped while a
  // foot lies at its up-leg joint (the leg has no direction).
  void UpdateStandWeight(float stepSeconds);
  // Tilts the legs by -10 * FootTiltWeight * StandWeight degrees about the smoothed feet line; the
  // body follows the hips without turning. Skipped while both feet lie at one place.
  void TiltAboutFeetLine(float stepSeconds);
  // Pitches the trunk by 10 * TorsoPitchWeight * StandWeight degrees about the hips' right axis.
  void PitchTorso();
  // Nods the head by 10 * HeadPitchWeight * StandWeight degrees about its own right axis.
  void PitchHead();

  // ---- limb core (IkRigLimbCore.cpp) ----
  // Solves a root, mid and end chain of world matrices (chain[0..2], plus a carried tip chain[3]
  // when useTip) toward target about hingeAxis (world, any length): the end takes the target's
  // full matrix, the mid joint bends to the +(dir x hinge) side. A hinge axis of no length or
  // along the root-to-target line leaves the chain swung onto the target line, unbent. A chain
  // too short throws IndexError.
  static void SolveLimbChain(std::span<engine::Matrix4x4> chain, bool useTip, engine::Vector3 hingeAxis,
                             const engine::Matrix4x4& target);
  // Planar two-bone solve (radians): false with both angles 0 for a bone of length <= 1e-6 or,
  // without clampReach, a target out of reach.
  static bool SolveTwoBone2D(engine::Vector2 target, float upperLength, float lowerLength, float& rootAngle,
                             float& bendAngle, bool bendNegative, bool clampReach);
  // The angle in [-pi, pi); a non-finite angle is returned as it is.
  static float WrapAngle(float angle);
  static void TwoBoneForward2D(engine::Vector2& midPoint, engine::Vector2& endPoint, float upperLength,
                               float lowerLength, float rootAngle, float bendAngle);
  // Of the two points where the line meets the sphere (the line's closest point when it misses),
  // the one nearer reference. A line without direction gives linePoint.
  static engine::Vector3 NearestLineSphereHit(engine::Vector3 center, engine::Vector3 linePoint,
                                              engine::Vector3 lineDirection, engine::Vector3 reference, float radius);

  // ---- avatar pass (IkRigAvatarPass.cpp) ----
  // The seam's entry: the static pass with weights[0..3].
  void SolveAvatar(std::span<const engine::Matrix4x4> restLocals, std::vector<engine::Matrix4x4>& output,
                   const std::array<float, 4>& weights) override;
  // Puts 25 rest local matrices (rig order) into the relaxed stance: legs straight below their
  // hips with the knee bend weight's softness, tilt about the feet line, torso and head pitch, the
  // hips lowered so the feet keep the straight-leg height. output is cleared and refilled. An input
  // of another size throws IndexError before output is touched. Thread-safe: shared tables are
  // built once, scratch lists are per thread.
  static void SolveAvatar(std::span<const engine::Matrix4x4> input, std::vector<engine::Matrix4x4>& output,
                          float kneeBend, float footTilt, float torsoPitch, float headPitch);
  static bool AvatarIsAncestorOrSelf(const AvatarPassState& state, int32_t a, int32_t b);
  // Columns 0-2 of computed, column 3 of kept: a new orientation keeping the local translation.
  static engine::Matrix4x4 WithTranslationOf(const engine::Matrix4x4& kept, const engine::Matrix4x4& computed);
  static void SolveAvatarLeg(int32_t upperLeg, int32_t leg, int32_t foot, AvatarPassState& state);
  // Skipped while both feet lie at one place.
  static void TiltAvatarAboutFeetLine(AvatarPassState& state);
  static void PitchAvatarTorso(AvatarPassState& state);
  static void PitchAvatarHead(AvatarPassState& state);

  // ---- state ----
  bool IsBuilt() const { return built_; }
  const engine::Ref<IkRigBuilder>& Builder() const { return builder_; }
  std::span<const engine::Matrix4x4> LocalMatrices() const { return localMatrices_; }
  std::span<const engine::Matrix4x4> WorldMatrices() const { return worldMatrices_; }
  const RigParentArray& ParentIndex() const { return parentIndex_; }
  const RigBoneIndices& Bones() const { return bones_; }
  // Rig index of a skeleton bone, -1 outside the rig.
  int32_t RigIndexOf(int32_t skeletonBone) const;
  const std::unordered_map<int32_t, int32_t>& AuxMap() const { return auxMap_; }
  std::span<const engine::Vector3> InputPositions() const { return inputPositions_; }
  std::span<const engine::Quaternion> InputRotations() const { return inputRotations_; }
  float StandWeight() const { return standWeight_; }
  // For tools and tests that start the posture steps from a known weight.
  void SetStandWeight(float value) { standWeight_ = value; }
  const std::optional<engine::Vector3>& FootLineAxis() const { return footLineAxis_; }
  const std::optional<engine::Vector3>& FootLinePivot() const { return footLinePivot_; }
  engine::Vector3 LeftLegBendAxis() const { return leftLegBendAxis_; }
  engine::Vector3 RightLegBendAxis() const { return rightLegBendAxis_; }
  engine::Vector3 LeftArmBendAxis() const { return leftArmBendAxis_; }
  engine::Vector3 RightArmBendAxis() const { return rightArmBendAxis_; }

 protected:
  // Adds the companion IkRigBuilder when the game object has none.
  void Awake() override;

 private:
  IkRigBuilder& RequireBuilder() const;
  const IkRigOptions& RequireOptions() const;
  engine::Ref<IkRigBuilder> EnsureBuilder();
  // Local and world lists from the pose (steps 1-3 of the body pass).
  void LoadPose(std::span<const engine::Vector3> positions, std::span<const engine::Quaternion> rotations,
                std::span<const BoneHandle> bones);
  void ReserveLists();
  // For rig bones 1..24: columns 0-2 of each local from inverse(parent world) x world, keeping
  // the local translation.
  static void RefreshLocals(std::span<engine::Matrix4x4> local, std::span<const engine::Matrix4x4> world,
                            const RigParentArray& parents);
  // The posture steps shared by the body and the avatar pass, on a world list (rig bones 1..24):
  // the feet stay, the legs take legTurn and every other bone follows the hips' move under it.
  static void SwingLegs(std::span<engine::Matrix4x4> world, const RigAncestorTable& ancestors,
                        const RigBoneIndices& bones, const engine::Matrix4x4& legTurn);
  // The trunk and shoulders turn by degrees about the hips' x axis through the hips; the head and
  // both arms follow their attachment points without turning; the legs stay.
  static void PitchTrunk(std::span<engine::Matrix4x4> world, const RigAncestorTable& ancestors,
                         const RigBoneIndices& bones, float degrees);
  // The head turns by degrees about its own x axis; its local matrix follows.
  static void NodHead(std::span<engine::Matrix4x4> world, std::span<engine::Matrix4x4> local,
                      const RigParentArray& parents, int32_t head, float degrees);

  float legExtendWeight_ = 0.0f;
  float footTiltWeight_ = 0.0f;
  float torsoPitchWeight_ = 0.0f;
  float headPitchWeight_ = 0.0f;
  std::shared_ptr<void> userObject_;
  std::vector<engine::Matrix4x4> localMatrices_;
  std::vector<engine::Matrix4x4> worldMatrices_;
  std::vector<engine::Matrix4x4> chainMatrices_;
  RigParentArray parentIndex_{};
  engine::Vector3 leftLegBendAxis_{1.0f, 0.0f, 0.0f};
  engine::Vector3 rightLegBendAxis_{1.0f, 0.0f, 0.0f};
  engine::Vector3 leftArmBendAxis_{1.0f, 0.0f, 0.0f};
  engine::Vector3 rightArmBendAxis_{1.0f, 0.0f, 0.0f};
  BoneToRigTable boneToRig_{};
  std::unordered_map<int32_t, int32_t> auxMap_;
  float standWeight_ = 0.0f;
  std::optional<engine::Vector3> footLineAxis_;
  std::optional<engine::Vector3> footLinePivot_;
  RigAncestorTable ancestorTable_{};
  RigBoneIndices bones_;
  engine::Ref<IkRigBuilder> builder_;
  std::vector<engine::Vector3> inputPositions_;
  std::vector<engine::Quaternion> inputRotations_;
  std::shared_ptr<const DebugActionList> debugActions_;
  bool built_ = false;

  static inline engine::Vector3 debugHandTarget_{};
};

}  // namespace appweave
