// `BodySolverB`: the second-generation body solver, the default generation. Once per frame it takes
// the source skeleton's pose (captured through the tables profile, or handed in), transfers the
// sixteen limb records onto a working copy of the target rig's rest pose (in parallel, LimbPassB),
// aligns the root, runs the limb solver with the user's offsets, twists the main limbs, lifts the
// root, holds the feet and writes the solved pose to the avatar's transforms through the plain
// profile. It owns and orders every second-generation sub-solver; the root stage, the limb-pair
// pass and the trunk solver come from the IK library through IkHelpersSeam.
//
// The solver host is its only user: Init when a rig is bound, ApplySolverData after every bind
// and whenever data arrives, Reset, and Update every frame. All on the main thread; only the limb
// records run on pool threads, joined before the next step. The working pose, the capture's
// snapshot and the frame's limb targets are kept and refilled, so a warm frame allocates nothing
// of its own (the upper-body re-fit, off by default, rebuilds its bone table when it runs).
//
// Both profiles belong to the host and outlive the solver. dt is in seconds; a dt that is not
// positive (or not a number) skips every smoothing step of the frame and stores its values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/pose/PoseHierarchy.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "app/pose/SolverDataC2.h"
#include "app/solver_gen2/LimbConfigB.h"
#include "app/solver_gen2/LimbPassB.h"
#include "app/solver_gen2/LimbSolveStateB.h"
#include "app/solver_gen2/LimbSolverB.h"
#include "app/solver_gen2/LimbTargetsB.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "app/solver_gen2/SegmentTwistB.h"
#include "app/solver_gen2/seams/IkHelpersSeam.h"
#include "platform/engine/math/Vector2.h"
#include "platform/parallel/ParallelFor.h"

namespace appweave {

class RigProfilePlainB;
class RigProfileTablesB;

// The second generation's own process-wide switch of the root pre-alignment: on from the start and
// never changed by the system (the studio's single-solve switch reaches the first generation only).
struct SolverStaticFlagB {
  static inline bool Enabled = true;
};

class BodySolverB {
 public:
  // The main limbs (one record, solve state and twist each) and the further limbs (a record each),
  // in their order; with the trunk (3) and the head chain (6) they cover joint types 1-16 once.
  static constexpr std::array<int32_t, 4> kMainLimbs = {1, 2, 4, 5};
  static constexpr std::array<int32_t, 10> kFurtherLimbs = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

  // Seconds spent in each phase of Update, added up while a sink is set (benchmarks).
  struct PhaseTimes {
    double capture = 0.0;        // the source capture, limb-pair pass, bone flags, pre-alignment
    double limbPass = 0.0;       // the parallel limb records
    double limbSolver = 0.0;     // root alignment and the limb solver
    double twistsAndLegs = 0.0;  // segment twists, root lift, leg passes
    double writeBack = 0.0;      // the solved pose to the transforms
  };

  BodySolverB(RigProfileTablesB& source, RigProfilePlainB& target);
  ~BodySolverB();
  BodySolverB(const BodySolverB&) = delete;
  BodySolverB& operator=(const BodySolverB&) = delete;

  // Builds every sub-solver and limb record for the bound rig; true (and initialised) when every
  // set-up step succeeded. False with nothing changed when either profile is not bound. Without
  // installed IK helpers: false, not initialised, one issue. Findings go to issues.
  bool Init(std::vector<RigValidationIssueB>& issues);
  // Hands the avatar's solver data to every sub-solver, after repairing it (EnsureDefaults).
  // Nothing before a successful Init has built the sub-solvers.
  void ApplySolverData(SolverDataC2& data);
  // Clears the per-frame state: the source's bend directions, the root lift, the limb states.
  // Nothing when not initialised.
  void Reset();
  // The per-frame solve (see the class comment). pose: the input pose (source indexing) or null to
  // capture the source rig; the caller's bone 0 ends the call as it began. overrideTargets (may be
  // null) replaces the four limb targets. Nothing unless initialised and both profiles are bound.
  void Update(bool alignRoot, bool solveLimbs, bool runLimbSolver, bool applyOffsets, PoseHierarchy* pose, float dt,
              const LimbTargetsB* overrideTargets);

  // How the limb records run: on the pool (default) or serially, and how many records a pool task
  // takes.
  void SetParallelMode(engine::ParallelMode mode) { limbPass_.SetMode(mode); }
  LimbPassB& LimbPass() { return limbPass_; }
  void SetPhaseTimes(PhaseTimes* sink) { phaseTimes_ = sink; }

  RigProfileTablesB& Source() const { return source_; }
  RigProfilePlainB& Target() const { return target_; }
  bool Initialised() const { return initialised_; }
  void SetInitialised(bool value) { initialised_ = value; }
  std::vector<LimbConfigB>& LimbConfigs() { return limbConfigs_; }
  const std::vector<std::unique_ptr<LimbSolveStateB>>& LimbStates() const { return limbStates_; }
  std::vector<SegmentTwistB>& SegmentTwists() { return segmentTwists_; }
  LimbSolverB* LimbSolver() const { return limbSolver_.get(); }
  IRootStageB* RootAligner() const { return rootAligner_.get(); }
  ISplineChainSolverB* TrunkSolver() const { return trunkSolver_.get(); }
  ILimbPairAlignPassB* LimbPlanePass() const { return limbPlanePass_.get(); }
  // x: 1 while the limb of type 1 holds its foot after the last Update, else 0; y: type 2.
  engine::Vector2 LimbFlags() const { return limbFlags_; }
  const PoseHierarchy& WorkingPose() const { return work_; }
  const LimbTargetsB& FrameTargets() const { return targets_; }

 private:
  // The state of a main limb type; null when there is none.
  LimbSolveStateB* StateOf(int32_t limbType) const;

  RigProfileTablesB& source_;
  RigProfilePlainB& target_;
  std::unique_ptr<ILimbPairAlignPassB> limbPlanePass_;
  std::unique_ptr<IRootStageB> rootAligner_;
  std::vector<LimbConfigB> limbConfigs_;
  std::vector<std::unique_ptr<LimbSolveStateB>> limbStates_;
  std::unique_ptr<ISplineChainSolverB> trunkSolver_;
  std::unique_ptr<LimbSolverB> limbSolver_;
  std::vector<SegmentTwistB> segmentTwists_;
  engine::Vector2 limbFlags_;
  bool initialised_ = false;

  LimbPassB limbPass_;
  PoseHierarchy work_;
  RigWorldPoseSnapshot capture_;
  LimbTargetsB targets_;
  PhaseTimes* phaseTimes_ = nullptr;
  bool warnedNonFinite_ = false;
};

}  // namespace appweave
