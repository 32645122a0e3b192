#pragma once
// BodySolverA: the first-generation body solver. Once per frame it takes the source skeleton's pose
// (the tables profile's rig, captured or handed in), transfers every joint chain onto a working
// copy of the target rig's bound pose (sixteen limb records on pool threads), aligns the root, runs
// the optional stages and the limb solver, twists the limbs, lifts the root, plants the feet, and
// writes the solved pose to the target rig (the plain profile). It owns and orders every
// first-generation sub-solver.
//
// The solver host is its only user: Init when a rig is bound, CreateStages when solver data is
// applied, Reset, and Update every frame, all on the main thread; only the limb records' SolveLimb
// runs on pool threads (joined before the next step). The working pose is kept between frames and
// refilled, so a warm frame copies matrices but allocates nothing of its own beyond the capture the
// tables profile makes when no pose is handed in.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/pose/LimbConfigA.h"
#include "app/pose/LimbSolveStateA.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/ProfileCurveSet.h"
#include "app/solver_gen1/ChainCurveSolverA.h"
#include "app/solver_gen1/ChainProfileView.h"
#include "app/solver_gen1/ChainStageA.h"
#include "app/solver_gen1/LimbPlanePassA.h"
#include "app/solver_gen1/LimbSolverA.h"
#include "app/solver_gen1/LimbTwistA.h"
#include "app/solver_gen1/RootAlignerA.h"
#include "app/solver_gen1/SpringStageA.h"
#include "platform/parallel/ParallelFor.h"

namespace appweave {

class SolverDataC;

class BodySolverA : public IBodySolverA {
 public:
  // The main limbs (one record, solve state and twist each) and the further limbs (a record each),
  // in their order; with the trunk (3) and the head chain (6) they cover joint types 1-16 once.
  static constexpr std::array<int32_t, 4> kMainLimbs = {1, 2, 4, 5};
  static constexpr std::array<int32_t, 10> kFurtherLimbs = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

  // Both profiles belong to the caller and outlive the solver.
  BodySolverA(RigProfileTables& source, RigProfilePlain& target);
  ~BodySolverA() override;

  bool IsInitialised() const override { return initialised_; }
  void SetInitialised(bool value) { initialised_ = value; }
  // Builds every sub-solver and limb record for the bound rig; true when every set-up step did.
  // False with nothing changed when the target is not bound. Findings go to issues.
  bool InitA(std::vector<RigValidationIssue>& issues);
  void Init(std::vector<RigValidationIssue>& issues) override { InitA(issues); }
  // Applies the solver data (a SolverDataC; InvalidDataError for another record) to every
  // sub-solver and creates or drops the two stages.
  void CreateStages(ISolverDataC& data) override;
  void CreateStages(SolverDataC& data);
  void Reset() override;
  // steps: align root, solve limbs, run stages, limb-pass (offsets) flag. passThrough, when given,
  // holds a LimbTargetSet of override limb targets.
  void Update(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
              const std::shared_ptr<void>& passThrough) override;
  // The same with a concrete pose (null: capture) and override targets (null: none).
  void Update(bool alignRoot, bool solveLimbs, bool runStages, bool limbPassFlag, PoseHierarchy* pose, float dt,
              const LimbTargetSet* overrides);

  // How the limb records run: on the pool (default) or serially in index order.
  void SetParallelMode(engine::ParallelMode mode) { parallelMode_ = mode; }

  RigProfileTables& Source() const { return source_; }
  RigProfilePlain& Target() const { return target_; }
  const std::vector<std::unique_ptr<LimbConfigA>>& LimbConfigs() const { return limbConfigs_; }
  const std::vector<std::unique_ptr<LimbSolveStateA>>& LimbStates() const { return limbStates_; }
  const std::vector<std::unique_ptr<LimbTwistA>>& SegmentTwists() const { return segmentTwists_; }
  LimbSolverA* LimbSolver() const { return limbSolver_.get(); }
  RootAlignerA* RootAligner() const { return rootAligner_.get(); }
  ChainCurveSolverA* ChainCurveSolver() const { return chainCurveSolver_.get(); }
  LimbPlanePassA* LimbPlanePass() const { return limbPlanePass_.get(); }
  ChainStageA* ChainStage() const { return chainStage_.get(); }
  SpringStageA* SpringStage() const { return springStage_.get(); }
  const PoseHierarchy& WorkingPose() const { return work_; }
  float LimbFlag1() const { return limbFlag1_; }
  float LimbFlag2() const { return limbFlag2_; }

 private:
  PoseHierarchy& InputPose(IPoseHierarchy* pose);
  void KeepFinite();

  RigProfileTables& source_;
  RigProfilePlain& target_;
  RigProfileChainView sourceView_;
  RigProfileChainView targetView_;
  std::unique_ptr<LimbPlanePassA> limbPlanePass_;
  std::unique_ptr<RootAlignerA> rootAligner_;
  std::vector<std::unique_ptr<LimbConfigA>> limbConfigs_;
  std::vector<std::unique_ptr<LimbSolveStateA>> limbStates_;
  std::unique_ptr<ChainCurveSolverA> chainCurveSolver_;
  std::unique_ptr<LimbSolverA> limbSolver_;
  std::vector<std::unique_ptr<LimbTwistA>> segmentTwists_;
  std::unique_ptr<ChainStageA> chainStage_;
  std::unique_ptr<ProfileCurveSet> chainProfile_;
  std::unique_ptr<SpringStageA> springStage_;
  float limbFlag1_ = 0.0f;
  float limbFlag2_ = 0.0f;
  bool initialised_ = false;

  engine::ParallelMode parallelMode_ = engine::ParallelMode::Pool;
  PoseHierarchy work_;
  std::shared_ptr<IRigWorldPoseSnapshot> capture_;
  PoseHierarchy inputCopy_;
  bool warnedNoKinematics_ = false;
  bool warnedNonFinite_ = false;
};

}  // namespace appweave
