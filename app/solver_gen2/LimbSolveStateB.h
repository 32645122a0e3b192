// `LimbSolveStateB`: the second-generation body solver's state of one main limb (joint types 1 and
// 2 the legs, 4 and 5 the arms). Init measures both rest poses once per bound rig (limb lengths,
// pelvis heights and their ratio, limb widths, the lateral reach curve); the per-frame steps then
// map the source limb into the target's proportions and solve the target chain:
// - ComputeTarget, BlendToTransform, GetFloorLift (LimbSolveStateBTarget.cpp): where the limb end
//   goes;
// - SolveLimbTo and the bend-direction smoothing (LimbSolveStateBChain.cpp): the chain solve;
// - SolveLegPass and HoldContact (LimbSolveStateBLeg.cpp): the held foot.
//
// Poses: a source pose is indexed like the source (tables) profile, a target pose like the target
// (plain) profile; a bone's position is the translation of its global matrix. Lengths in the rigs'
// units, dt in seconds, angles in degrees.
//
// Degenerate rigs: a source limb of no rest length leaves the state not ready (it then does
// nothing each frame) and a source pelvis at height 0 makes the height ratio 1; both add an issue
// at Init. Every per-frame step returns at once while the state is not ready.
//
// Main thread, after the body solver's parallel limb pass; a warm frame allocates nothing. The
// profiles belong to the solver host and outlive the state.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/pose/ChainSolveList.h"
#include "app/pose/JointSlot.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataLimbParts.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "app/solver_gen2/SolverOptionsB.h"
#include "platform/engine/math/AnimationCurve.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigProfilePlainB;
class RigProfileTablesB;
class LimbSolveStateB;

// The source limb of one chain solve: its first bone, the bone after it and its end (source pose
// positions), with the bend state to smooth and the state that owns it.
struct LimbChainContext {
  engine::Vector3 Root;
  engine::Vector3 Middle;
  engine::Vector3 End;
  LimbOptionsB* BendState = nullptr;
  const LimbSolveStateB* Owner = nullptr;
};

class LimbSolveStateB {
 public:
  explicit LimbSolveStateB(int32_t limbType);

  // Full set-up against both bound profiles; calls Reset. False only when the target's trunk slot
  // has no bones. A target chain of fewer than two bones or without its chain start and end, a
  // source chain without its start, the bone after it or its end, or a source limb of no rest
  // length, ends the set-up with the state not ready (still true); issues, when given, receives
  // the source findings.
  bool Init(const RigProfileTablesB& source, const RigProfilePlainB& target,
            std::vector<RigValidationIssueB>* issues = nullptr);
  // Set-up against the target profile alone (nothing in the solver calls it): ready when the slot
  // has a usable chain; every target step then returns the neutral target.
  void Bind(const RigProfilePlainB& target);
  // Clears the per-frame state (holds, smoothing, bend states, floor lift, last direction); the
  // set-up values, AuxVector and the tip rest height stay.
  void Reset();
  void ApplyOptions(const SolverDataC2Params& data) { options_.CopyFrom(data); }

  // ---- curve-driven target (LimbSolveStateBTarget.cpp) ----
  // The frame's end target in targetPose's model space: the source limb scaled to the target
  // limb's length, corrected for proportions, and the end bone's current rotation. The neutral
  // target (zero, identity) when not ready, disabled or bound to the target alone.
  void ComputeTarget(const PoseHierarchy& sourcePose, const PoseHierarchy& targetPose, engine::Vector3& position,
                     engine::Quaternion& rotation);
  // Pulls the target toward the options' override transform by its weight (nothing without one).
  void BlendToTransform(engine::Vector3& position, engine::Quaternion& rotation) const;
  // How far point lies below the limb's floor height (floor mode 1 only); 0 otherwise.
  float GetFloorLift(engine::Vector3 point) const;
  // (newAxis, b', c') on the ellipsoid through v = (a, b, c) whose semi-axis along a is length.
  static engine::Vector3 RescaleAcross(float length, engine::Vector3 v, float newAxis);
  // 1 - base^exponent: pushes a in [0, 1] toward 1 (base 1 - a, or 1 - 0.99 for a > 1).
  static float PushOut(float a, float exponent);

  // ---- chain solve (LimbSolveStateBChain.cpp) ----
  // Bends the target chain (chain start to chain end) of targetPose so that its end reaches
  // (position, rotation), the bend following the source limb; bendState null means the state's own.
  // Writes the chain's local matrices, brings their globals up to date, and sets the floor lift.
  void SolveLimbTo(const PoseHierarchy& sourcePose, PoseHierarchy& targetPose, LimbOptionsB* bendState, float dt,
                   engine::Vector3 position, engine::Quaternion rotation);
  void SolveWithOwnState(const PoseHierarchy& sourcePose, PoseHierarchy& targetPose, float dt,
                         engine::Vector3 position, engine::Quaternion rotation) {
    SolveLimbTo(sourcePose, targetPose, nullptr, dt, position, rotation);
  }
  // The smoothed bend direction for a measured candidate (frame of the candidate), with confidence
  // hysteresis: below 0.5 % of the limb span the measure is ignored, above 4 % it is trusted.
  engine::Vector3 SmoothBendDirection(LimbChainContext& context, float dt, engine::Vector3 candidate) const;
  // The fallback bend direction: forward for the legs, back for arm 4, forward for arm 5.
  engine::Vector3 DefaultBendAxis() const;

  // ---- leg pass (LimbSolveStateBLeg.cpp) ----
  // Legs with the leg pass on: holds the foot's tip while the source reports support, smooths it
  // without jumps, keeps it above its rest height and solves the leg toward it.
  void SolveLegPass(const PoseHierarchy& sourcePose, PoseHierarchy& targetPose, float dt);
  // The tip of the leg (the profile's foot end, else the end) with the end bone placed at
  // (endPosition, endRotation), and the end's frame in the tip's frame.
  void ComputeTipFrame(const PoseHierarchy& targetPose, engine::Vector3& tipPosition,
                       engine::Quaternion& tipRotation, engine::Matrix4x4& endFromTip, engine::Vector3 endPosition,
                       engine::Quaternion endRotation, const engine::Matrix4x4& endMatrix) const;
  // One step of the hold state machine on the state's own fields for the tip input (leg-pass
  // tuning of the options; epsilon 1e-8 on dt). support starts a hold, its end or a drift beyond
  // the release distance ends it; switches move the decaying offset so the output does not jump.
  void HoldContact(engine::Vector3 input, bool support, bool release, float dt);
  // The source knee's bend in degrees: the turn from the thigh (first bone to the bone after it) to
  // the shin (that bone to the end) in sourcePose.
  float SourceKneeBend(const PoseHierarchy& sourcePose) const;
  // How far the leg pass follows the smoothed point rather than the leg-length reach point: 0 up
  // to a 10 degree bend, 1 from 30 degrees, smooth-stepped between.
  static float KneeWeight(float bendDegrees);

  // ---- queries ----
  // Legs: the target's foot end of this leg, else the end bone; other types -1.
  int32_t GetTipBone() const;
  bool IsLimbType() const { return limbType_ == 1 || limbType_ == 2 || limbType_ == 4 || limbType_ == 5; }
  bool HasSecondLegTip() const;

  // ---- guide points (kept for callers; no solver step reads them) ----
  // Replaces the guide points by points, in their order.
  void SetGuidePoints(std::span<const engine::Vector3> points);
  const std::vector<engine::Vector3>& GuidePoints() const { return guidePoints_; }

  // ---- accessors ----
  int32_t LimbType() const { return limbType_; }
  const SolverOptionsB& Options() const { return options_; }
  SolverOptionsB& MutableOptions() { return options_; }
  float FloorLift() const { return floorLift_; }
  void SetFloorLift(float value) { floorLift_ = value; }
  bool Holding() const { return holding_; }
  bool WasInContact() const { return wasInContact_; }
  engine::Vector3 AuxVector() const { return auxVector_; }
  void SetAuxVector(engine::Vector3 value) { auxVector_ = value; }
  bool OptionsEnabled() const { return options_.Enabled; }
  int32_t OptionsFloorMode() const { return options_.FloorMode; }
  int32_t SourceRootBone() const { return sourceRootBone_; }
  int32_t SourceEndBone() const { return sourceEndBone_; }
  int32_t TargetRootBone() const { return targetRootBone_; }
  int32_t TargetEndBone() const { return targetEndBone_; }
  bool HasOverrideTarget() const { return static_cast<bool>(options_.OverrideTarget); }
  bool SetupDone() const { return setupDone_; }
  void SetSetupDone(bool value) { setupDone_ = value; }
  bool TargetOnly() const { return targetOnly_; }
  void SetTargetOnly(bool value) { targetOnly_ = value; }
  bool Ready() const { return ready_; }
  bool IsActive() const { return ready_ && options_.Enabled; }
  float SourceLength() const { return sourceLength_; }
  float TargetLength() const { return targetLength_; }
  float SourceWidth() const { return sourceWidth_; }
  float TargetWidth() const { return targetWidth_; }
  float HeightRatio() const { return heightRatio_; }
  float TipRestHeight() const { return tipRestHeight_; }
  engine::Vector3 DefaultAxis() const { return defaultAxis_; }
  engine::Vector3 LastDirection() const { return lastDirection_; }
  int32_t TrunkReferenceBone() const { return trunkReferenceBone_; }
  const engine::AnimationCurve& ReachCurve() const { return reachCurve_; }
  bool FirstFrame() const { return firstFrame_; }
  engine::Vector3 SmoothedPosition() const { return smoothedPosition_; }
  engine::Vector3 HeldPosition() const { return heldPosition_; }
  float FloorLevel() const { return floorLevel_; }
  bool FloorTracking() const { return floorTracking_; }
  LimbOptionsB& BendState() { return bendState_; }
  LimbOptionsB& LegBendState() { return legBendState_; }
  const std::shared_ptr<JointSlot>& SourceSlot() const { return sourceSlot_; }
  const std::shared_ptr<JointSlot>& TargetSlot() const { return targetSlot_; }

 private:
  bool IsLeg() const { return limbType_ == 1 || limbType_ == 2; }
  // The slot's bone at position; IndexError when the position is outside its bone list (a slot
  // without the entry a step needs is a broken precondition, never an out-of-range read).
  static int32_t SlotBone(const JointSlot& slot, int32_t position);
  // The profile's foot end of this leg (-1 when none, or for another type).
  int32_t FootEnd() const;
  void AddIssue(std::vector<RigValidationIssueB>* issues, int32_t code, std::string_view text) const;

  int32_t limbType_;
  SolverOptionsB options_;
  int32_t sourceRootBone_ = 0;
  int32_t sourceEndBone_ = 0;
  int32_t targetRootBone_ = 0;
  int32_t targetEndBone_ = 0;
  std::shared_ptr<JointSlot> sourceSlot_;
  std::shared_ptr<JointSlot> targetSlot_;
  engine::Vector3 sourceRootFlat_;
  engine::Vector3 targetRootFlat_;
  float sourceRootHeight_ = 0.0f;
  float targetRootHeight_ = 0.0f;
  float heightRatio_ = 0.0f;
  const RigProfileTablesB* sourceProfile_ = nullptr;
  const RigProfilePlainB* targetProfile_ = nullptr;
  float sourceLength_ = 0.0f;
  float sourceWidth_ = 0.0f;
  float targetLength_ = 0.0f;
  float targetWidth_ = 0.0f;
  engine::AnimationCurve reachCurve_;
  ChainSolveList chainSolveList_;
  std::vector<engine::Matrix4x4> chainMatrices_;
  engine::Vector3 lastDirection_ = engine::Vector3::forward;
  float floorLift_ = 0.0f;
  engine::Vector3 auxVector_;
  bool wasInContact_ = false;
  bool holding_ = false;
  engine::Vector3 smoothedPosition_;
  engine::Vector3 smoothedVelocity_;
  engine::Vector3 heldPosition_;
  engine::Vector3 previousInput_;
  engine::Vector3 offset_;
  engine::Vector3 offsetVelocity_;
  float floorLevel_ = 0.0f;
  bool floorTracking_ = false;
  bool firstFrame_ = false;
  engine::Vector3 defaultAxis_;
  float tipRestHeight_ = 0.0f;
  bool ready_ = false;
  bool setupDone_ = false;
  bool targetOnly_ = false;
  int32_t trunkReferenceBone_ = 0;
  engine::Quaternion trunkReferenceRestInverse_{0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<engine::Vector3> guidePoints_;
  LimbOptionsB bendState_;
  LimbOptionsB legBendState_;
};

}  // namespace appweave
