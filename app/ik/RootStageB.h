// `RootStageB`: places the root bone of the target rig in the working pose of the second-generation
// body solver. PlaceRoot moves the target root by the source root's motion relative to the source
// rest pose, scaled by the ratio of the rigs' root heights and of their limb proportions and shaped
// by the settings; ApplyLift then raises or lowers the placed root by a critically damped lift and
// a constant offset. Both write only the target root's local matrix and recompute the globals
// below it.
//
// Source: the profile whose bone indexing the incoming pose uses; target: the avatar rig whose rest
// pose the working pose starts from. Positions are global translations, heights their y, in the
// rigs' units. Ratios that would divide by a zero root height or chain length are 1.
//
// The body solver owns one per initialisation and drives it on the main thread, outside its
// parallel limb pass. Allocation-free per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "app/pose/OneEuroSmoother.h"
#include "app/pose/JointSlot.h"
#include "app/solver_gen2/seams/IkHelpersSeam.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RootStageB final : public IRootStageB {
 public:
  // Smooth time of the lift, seconds.
  static constexpr float kLiftSmoothTime = 0.15f;
  // Code of the issue Setup reports for a target without a root.
  static constexpr int32_t kNoRootIssue = 1;

  // Default settings and the smoother (2.0, 0.35, 1.0); unbound.
  RootStageB() : smoother_(2.0f, 0.35f, 1.0f) {}

  // False, with the code-1 issue appended and nothing else changed, when the target's root index is
  // -1. Otherwise binds both profiles (which must outlive the stage), measures the root heights, the
  // limb ratio (joint type 1, or 2 when the target's type-1 chain has one bone or none) and the
  // heights of the target's two chain ends, and zeroes the lift. Throws ArgumentMissingError for a
  // profile without a rest pose.
  bool Setup(const RigProfileBaseB& source, const RigProfileBaseB& target,
             std::vector<RigValidationIssueB>& issues) override;
  void ResetLift() override;
  void CopySettings(const SolverDataC2Transform& data) override { settings_ = RootStageSettingsB::From(data); }
  const RootStageSettingsB& Settings() const override { return settings_; }
  RootStageSettingsB& MutableSettings() { return settings_; }
  // Requires a successful Setup (InvalidOperationError otherwise).
  CheckResult PlaceRoot(const PoseHierarchy& input, PoseHierarchy& work) override;
  CheckResult ApplyLift(const PoseHierarchy& input, PoseHierarchy& work, float dt, float liftTarget) override;

  // The end bone of the target's chain of joint type 1 or 2: the profile's foot-end override when
  // set, else the slot's bone at its chain-end entry; -1 for a missing slot, a slot without an end
  // entry, or any other type.
  int32_t FindLimbEndBone(int32_t jointType, const JointSlot* slot) const;

  float SourceRootHeight() const { return sourceRootHeight_; }
  float TargetRootHeight() const { return targetRootHeight_; }
  // Target over source root height (1 when either is zero).
  float HeightRatio() const;
  float Lift() const { return lift_; }
  float LiftVelocity() const { return liftVelocity_; }
  float LiftTarget() const { return liftTarget_; }
  engine::Vector3 RootPosition() const { return rootPosition_; }
  float LimbRatio() const { return limbRatio_; }
  float EndHeight1() const { return endHeight1_; }
  float EndHeight2() const { return endHeight2_; }
  bool EndBonesFound() const { return endBonesFound_; }
  const OneEuroSmoother& Smoother() const { return smoother_; }

 private:
  // Writes global as the target root's global in work (through its rest parent) and recomputes.
  void WriteRoot(PoseHierarchy& work, const engine::Matrix4x4& global) const;

  RootStageSettingsB settings_;
  const RigProfileBaseB* source_ = nullptr;
  const RigProfileBaseB* target_ = nullptr;
  float sourceRootHeight_ = 0.0f;
  float targetRootHeight_ = 0.0f;
  float lift_ = 0.0f;
  float liftVelocity_ = 0.0f;
  float liftTarget_ = 0.0f;
  engine::Vector3 rootPosition_;
  float limbRatio_ = 0.0f;
  float endHeight1_ = 0.0f;
  float endHeight2_ = 0.0f;
  bool endBonesFound_ = false;
  OneEuroSmoother smoother_;
};

}  // namespace appweave
