// What the second-generation body solver uses of the IK library (a later one in the building
// order): the root stage that places the target root and lifts it, the limb-pair alignment pass
// over the incoming pose, the spline chain solver of the trunk, and a scalar One Euro smoother.
//
// The IK library implements the interfaces and installs an IIkHelpersFactoryB in IkHelpersSeam at
// start-up. Each object is created per solver initialisation and driven on the main thread, outside
// the parallel limb pass. The profiles handed to Setup / SetProfile / Build must outlive the object.
//
// The names the body solver also knows them by are kept as inline aliases (AlignRoot, Reset,
// ApplySettings, IsReady, ...), so either spelling reaches the same step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/CheckResult.h"
#include "app/avatar/seams/SeamRegistry.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataLimbParts.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// The root stage's tunable values, in the order of the solver data's transform record.
struct RootStageSettingsB {
  float PositionWeight = 1.0f;  // the body solver's root pre-alignment weight (it clamps to [0, 1])
  float RotationWeight = 1.0f;  // its rotation interpolation factor
  bool LiftEnabled = true;      // ApplyLift does nothing when false
  engine::Vector3 PositionOffset;  // added to the scaled root offset by PlaceRoot
  engine::Vector3 RotationOffset;  // Euler degrees, for the body solver's pre-alignment
  float VerticalScale = 1.0f;
  float HorizontalScale = 1.0f;
  engine::Vector3 LiftOffset;  // added to the root position by ApplyLift

  void CopyFrom(const RootStageSettingsB& other) { *this = other; }
  // The eight values of the solver data's record, in order.
  static RootStageSettingsB From(const SolverDataC2Transform& data) {
    return {data.FactorA, data.FactorB, data.Switch,  data.OffsetA,
            data.OffsetB, data.FactorC, data.FactorD, data.OffsetC};
  }
};

// Places the target root in the working pose from the source root's motion, then lifts it by a
// smoothed value. Lengths in the rigs' units, dt in seconds.
class IRootStageB {
 public:
  virtual ~IRootStageB() = default;
  // Binds the profiles and measures the rigs. False, with one issue (code 1) appended, when the
  // target has no root bone; the stage is then not to be run.
  virtual bool Setup(const RigProfileBaseB& source, const RigProfileBaseB& target,
                     std::vector<RigValidationIssueB>& issues) = 0;
  // Lift and lift velocity back to 0.
  virtual void ResetLift() = 0;
  virtual void CopySettings(const SolverDataC2Transform& data) = 0;
  virtual const RootStageSettingsB& Settings() const = 0;
  // Writes the target root's local matrix in work and recomputes the globals below it. Always
  // succeeds.
  virtual CheckResult PlaceRoot(const PoseHierarchy& input, PoseHierarchy& work) = 0;
  // Raises work's root by the lift smoothed toward liftTarget (0.15 s), plus the settings' lift
  // offset. A dt that is not positive skips the smoothing: the lift keeps its value and is applied
  // as it stands. Always succeeds.
  virtual CheckResult ApplyLift(const PoseHierarchy& input, PoseHierarchy& work, float dt, float liftTarget) = 0;

  // The body solver's names: the flag and dt of AlignRoot are not used.
  CheckResult AlignRoot(const PoseHierarchy& pose, PoseHierarchy& work, bool /*flag*/, float /*dt*/) {
    return PlaceRoot(pose, work);
  }
  CheckResult ApplyRootLift(const PoseHierarchy& pose, PoseHierarchy& work, float dt, float liftTarget) {
    return ApplyLift(pose, work, dt, liftTarget);
  }
  void Reset() { ResetLift(); }
  void ApplySettings(const SolverDataC2Transform& data) { CopySettings(data); }
};

// Brings the middle joint of the joint-type 1 and 2 chains of the incoming pose back onto the plane
// of the two chain roots and the chain's end when it lies behind it. Off after construction; the
// body solver never switches it on.
class ILimbPairAlignPassB {
 public:
  virtual ~ILimbPairAlignPassB() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual void SetProfile(const RigProfileBaseB& profile) = 0;
  // Corrects both chains of pose in place when enabled; nothing otherwise.
  virtual void Run(PoseHierarchy& pose) = 0;
};

// Solves the joint-type-3 (trunk) chain of the working pose toward a target and bends it along a
// cubic curve whose start can be offset.
class ISplineChainSolverB {
 public:
  virtual ~ISplineChainSolverB() = default;
  // Builds the chain data from the profile's type-3 slot; always true.
  virtual bool Build(const RigProfileBaseB& profile) = 0;
  // Tangent scale = data.Value, and fresh default chain-solve settings.
  virtual void ApplySettings(const SolverDataC2Scalar& data) = 0;
  // Built and the type-3 slot holds more than one bone.
  virtual bool CanSolve() const = 0;
  virtual bool Built() const = 0;
  // The chain's bones (a copy of the slot's list, root first), the profile's root bone, the last
  // chain bone (-1 for fewer than two bones).
  virtual const std::vector<int32_t>& Chain() const = 0;
  virtual int32_t RootBone() const = 0;
  virtual int32_t EndBone() const = 0;
  // Solves the chain of pose toward (targetPosition, targetRotation), then moves its first bone by
  // startPositionOffset and turns it by startRotationOffset (Euler degrees) in its own frame, the
  // end staying in place. Nothing when CanSolve is false.
  virtual void Solve(PoseHierarchy& pose, engine::Vector3 targetPosition, engine::Quaternion targetRotation,
                     engine::Vector3 startPositionOffset, engine::Vector3 startRotationOffset) = 0;
  // Draws the last solve's two curves as gizmo lines (nothing before a solve).
  virtual void DrawDebug() const = 0;

  bool Setup(const RigProfileBaseB& profile) { return Build(profile); }
  bool IsReady() const { return Built(); }
  bool IsMultiBone() const { return CanSolve(); }
  void DrawGizmos() const { DrawDebug(); }
};

// A scalar One Euro low-pass filter (frequencies in Hz, dt in seconds).
class IScalarSmootherB {
 public:
  virtual ~IScalarSmootherB() = default;
  virtual float Filter(float x, float dt) = 0;
  virtual void Reset(float value) = 0;
};

class IIkHelpersFactoryB {
 public:
  static constexpr const char* kSeamName = "second-generation IK helpers";
  virtual ~IIkHelpersFactoryB() = default;
  // A stage with default settings and its lift smoother (min cutoff 2.0, beta 0.35, derivative
  // cutoff 1.0).
  virtual std::unique_ptr<IRootStageB> CreateRootStage() = 0;
  // A pass switched off, without a profile.
  virtual std::unique_ptr<ILimbPairAlignPassB> CreateLimbPairAlignPass() = 0;
  // An unbuilt solver with tangent scale 0.3 and no chain-solve settings.
  virtual std::unique_ptr<ISplineChainSolverB> CreateSplineChainSolver() = 0;
  virtual std::unique_ptr<IScalarSmootherB> CreateOneEuroSmoother(float minCutoff, float beta,
                                                                  float derivativeCutoff) = 0;
};

using IkHelpersSeam = SeamRegistry<IIkHelpersFactoryB>;

}  // namespace appweave
