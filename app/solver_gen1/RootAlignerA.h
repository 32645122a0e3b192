#pragma once
// RootAlignerA: carries the motion of the source skeleton's root over to the target rig's root, and
// later lifts the target root by a smoothed vertical correction. The body solver owns one, sets it
// up with both profiles at Init, copies its settings whenever solver data is applied, runs AlignRoot
// after the parallel limb pass and ApplyRootLift after the stages, and resets it with the solver.
//
// Written over the small profile view, so both solver generations can use it. Heights are the y of
// the root bones in the bound rest poses; ratios that would divide by a zero height or leg length
// are 1 (with a rig issue at set-up). Main thread.

#include <cstdint>
#include <vector>

#include "app/avatar/CheckResult.h"
#include "app/avatar/RigValidationIssue.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataLimbParts.h"
#include "app/solver_gen1/ChainProfileView.h"
#include "app/solver_gen1/OneEuroSmootherA.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct RootAlignSettingsA {
  float weight = 1.0f;      // the body solver's root pre-alignment weight (clamped to [0, 1])
  float blend = 1.0f;       // its Slerp factor
  bool liftEnabled = true;  // ApplyRootLift runs only when true
  engine::Vector3 rootOffset;
  engine::Vector3 eulerOffset;  // degrees, for the body solver's pre-alignment
  float verticalScale = 1.0f;
  float horizontalScale = 1.0f;
  engine::Vector3 liftOffset;

  void CopyFrom(const RootAlignSettingsA& other) { *this = other; }
  // From the solver data's transform record (the same eight values in the same order).
  static RootAlignSettingsA From(const SolverDataCTransform& data);
};

class RootAlignerA {
 public:
  RootAlignerA() : smoother_(2.0f, 0.35f, 1.0f) {}

  // False, with one issue, when the target has no root bone. Both views must outlive the aligner.
  bool Setup(const IChainProfileView& source, const IChainProfileView& target,
             std::vector<RigValidationIssue>& issues);
  void Reset() {
    lift_ = 0.0f;
    liftVelocity_ = 0.0f;
  }
  // The target root (in work) follows the input root's motion from the source rest pose, scaled by
  // the root heights and leg ratio. limbFlag and dt are not used.
  CheckResult AlignRoot(const PoseHierarchy& pose, PoseHierarchy& work, bool limbFlag, float dt);
  // Raises the target root by a lift smoothed toward liftTarget (0.15 s); dt <= 0 keeps the lift.
  CheckResult ApplyRootLift(const PoseHierarchy& pose, PoseHierarchy& work, float dt, float liftTarget);
  void ApplySettings(const RootAlignSettingsA& settings) { settings_.CopyFrom(settings); }

  const RootAlignSettingsA& Settings() const { return settings_; }
  float SourceRootHeight() const { return sourceRootHeight_; }
  float TargetRootHeight() const { return targetRootHeight_; }
  float Lift() const { return lift_; }
  float LimbRatio() const { return limbRatio_; }
  float HeightRatio() const { return heightRatio_; }

 private:
  // Writes the root's local as inverse(bound-pose global of its parent) x global, then its globals.
  void SetRootGlobal(PoseHierarchy& work, const engine::Matrix4x4& global) const;

  RootAlignSettingsA settings_;
  const IChainProfileView* source_ = nullptr;
  const IChainProfileView* target_ = nullptr;
  float sourceRootHeight_ = 0.0f;
  float targetRootHeight_ = 0.0f;
  float heightRatio_ = 1.0f;
  float lift_ = 0.0f;
  float liftVelocity_ = 0.0f;
  float limbRatio_ = 1.0f;
  OneEuroSmootherA smoother_;
};

}  // namespace appweave
