#pragma once
// LimbSolverA: turns the four limb targets of a frame and the user's body offsets into the final
// working pose of the first-generation body solver: it offsets trunk, clavicles, hips and head,
// moves the limb targets with them, runs the trunk curve solve, the two arm solves, an upper-body
// reach when a wrist cannot reach its target, the two leg solves, and finally keeps the head's
// rotation. Limb slots: 0 LegA, 1 LegB, 2 ArmA, 3 ArmB.
//
// Owned by the body solver; the rig profile, root aligner, trunk solver and limb states belong to
// it too and outlive the limb solver. Main thread, after the parallel limb pass has joined. A frame
// that does not rebuild the reach table allocates nothing here.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/avatar/CheckResult.h"
#include "app/avatar/RigProfilePlain.h"
#include "app/pose/BonePoseTable.h"
#include "app/pose/LimbSolveStateA.h"
#include "app/pose/PoseHierarchy.h"
#include "app/solver_gen1/ChainCurveSolverA.h"
#include "app/solver_gen1/LimbStateA.h"
#include "app/solver_gen1/LimbTargetSet.h"
#include "app/solver_gen1/RootAlignerA.h"

namespace appweave {

class LimbSolverA {
 public:
  // states: LegA, LegB, ArmA, ArmB (any may be null).
  LimbSolverA(RigProfilePlain& rig, RootAlignerA* subSolver, ChainCurveSolverA* trunkSolver,
              std::array<LimbSolveStateA*, 4> states);

  // HeadBone = the last bone of the rig's head slot (-1 when empty).
  void Bind();
  // State.CopyFrom(source).
  void ApplyState(const SolverDataCLimbState& source) { State.CopyFrom(source); }

  static int32_t SlotOfLimb(int32_t limbType);
  bool IsLimbEnabled(int32_t limbType) const;
  bool IsTrunkChainActive() const { return trunkSolver_->IsActive(); }
  void DrawDebug() const { trunkSolver_->DrawGizmos(); }

  // The frame's targets: each present limb state's SolveStep, and the trunk end's current pose.
  LimbTargetSet SolveLimbStates(const PoseHierarchy& input, const PoseHierarchy& working, float dt);
  LimbTargetSet GatherTargets(const PoseHierarchy& input, const PoseHierarchy& working, float dt) {
    return SolveLimbStates(input, working, dt);
  }
  // The pass over working (see the class comment). overrides (may be null) replace the four limb
  // targets after the transform blend. Always the success value.
  CheckResult Solve(const PoseHierarchy& input, PoseHierarchy& working, LimbTargetSet& targets,
                    const LimbTargetSet* overrides, bool trunkSolve, float dt, bool offsets);
  CheckResult SolvePass(const PoseHierarchy& input, PoseHierarchy& working, LimbTargetSet& targets,
                        const LimbTargetSet* overrides, bool trunkSolve, float dt, bool offsets) {
    return Solve(input, working, targets, overrides, trunkSolve, dt, offsets);
  }
  // Targets read from a pose without retargeting (chain-end bones of the four limb slots).
  LimbTargetSet CaptureTargets(const PoseHierarchy& pose) const;

  // ---- offset steps ----
  void ApplyOffsetSteps(LimbTargetSet& targets, PoseHierarchy& working);
  void ApplyBoneOffset(int32_t bone, PoseHierarchy& working, LimbTargetSet& targets, int32_t flags,
                       const VectorPairA& offset) const;
  void ApplyTrunkBaseOffset(PoseHierarchy& working, LimbTargetSet& targets) const;
  void ApplyTrunkBoneOffsets(PoseHierarchy& working, LimbTargetSet& targets) const;
  void ApplyLimbTargetOffset(int32_t limbType, const LimbSolveStateA* state, LimbTargetSet& targets);
  void ApplyArmParentOffset(const ArmParentOffsetA& part, int32_t bone, PoseHierarchy& working,
                            engine::Vector3& position, engine::Quaternion& rotation) const;
  void ApplyArmParentLocalOffset(const ArmParentOffsetA& part, int32_t bone, PoseHierarchy& working) const;
  void ApplyLegStartOffset(const LegStartOffsetA& part, int32_t bone, PoseHierarchy& working) const;
  void ApplyHeadOffset(PoseHierarchy& working, engine::Quaternion headBefore) const;

  LimbStateA State;
  int32_t HeadBone() const { return headBone_; }
  const std::array<LimbSolveStateA*, 4>& Limbs() const { return limbs_; }
  const BonePoseTable& PoseTable() const { return poseTable_; }
  const std::vector<int32_t>& TableBones() const { return tableBones_; }
  const std::vector<engine::Quaternion>& TableRotations() const { return tableRotations_; }
  RootAlignerA* SubSolver() const { return subSolver_; }

 private:
  // New local of bone b: the rest-frame offset T (a matrix in model space) in front of current.
  void OffsetBoneInRestFrame(int32_t b, PoseHierarchy& working, const engine::Matrix4x4& T,
                             const engine::Matrix4x4& current) const;
  void UpperBodyReach(PoseHierarchy& working, const LimbTargetSet& targets);
  const std::string& RecordName(int32_t bone);

  RigProfilePlain& rig_;
  const PoseHierarchy& rest_;
  RootAlignerA* subSolver_;
  ChainCurveSolverA* trunkSolver_;
  int32_t headBone_ = -1;
  std::array<LimbSolveStateA*, 4> limbs_;
  BonePoseTable poseTable_;
  std::vector<int32_t> tableBones_;
  std::vector<engine::Quaternion> tableRotations_;
  // Reach record names by bone index, made once per bone.
  std::vector<std::string> recordNames_;
};

}  // namespace appweave
