// `LimbSolverB`: the second-generation limb solver. After the parallel limb pass (and the root
// alignment) it turns the frame's limb targets and the user's rest-relative offsets into the final
// working pose:
// 1. BuildTargets: each main limb's curve-driven target (LimbSolveStateB::ComputeTarget) and the
//    trunk chain end's current pose;
// 2. Run: the offset pre-step (LimbSolverBOffsets.cpp) and the trunk solve, each limb's pull toward
//    its override transform, the caller's override targets, both arm solves, an upper-body re-fit
//    when an arm's end has drifted from its target, both leg solves, and the head pass.
// Limb slots: 0 and 1 the legs (joint types 1, 2), 2 and 3 the arms (4, 5).
//
// Owned by the body solver, which also owns the rig profile, the root stage, the trunk solver and
// the four limb states; they outlive the limb solver. Main thread, after the parallel limb pass.
// A frame allocates nothing unless the re-fit runs (its bone table is rebuilt then).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/avatar/CheckResult.h"
#include "app/pose/BonePoseTable.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataLimbState.h"
#include "app/solver_gen2/LimbSolveStateB.h"
#include "app/solver_gen2/LimbStateB.h"
#include "app/solver_gen2/LimbTargetsB.h"
#include "app/solver_gen2/seams/IkHelpersSeam.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class RigProfileBaseB;

class LimbSolverB {
 public:
  // states: the limbs of types 1, 2, 4, 5 (any may be null: its steps are skipped).
  LimbSolverB(const RigProfileBaseB& rig, IRootStageB* rootAligner, ISplineChainSolverB* trunk,
              LimbSolveStateB* state0, LimbSolveStateB* state1, LimbSolveStateB* state2, LimbSolveStateB* state3);

  // HeadBone = the last bone of the rig's head slot (-1 when it has none).
  void Bind();
  void ApplyState(const SolverDataC2LimbState& record) { State.CopyFrom(record); }

  // BuildTargets into targets, then Run with the trunk solve on. pose: the input pose (source
  // indexing), work: the working pose (target indexing), overrideTargets: replaces the four limb
  // targets (never the trunk's) when given. dt in seconds.
  void Update(const PoseHierarchy& pose, PoseHierarchy& work, LimbTargetsB& targets, const LimbTargetsB* overrideTargets,
              bool applyOffsets, float dt);
  // The frame's targets, written into targets (every slot of a present state, and the trunk end
  // when the trunk chain has more than one bone; the rest zero).
  void BuildTargets(const PoseHierarchy& pose, const PoseHierarchy& work, LimbTargetsB& targets);
  LimbTargetsB BuildTargets(const PoseHierarchy& pose, const PoseHierarchy& work) {
    LimbTargetsB targets;
    BuildTargets(pose, work, targets);
    return targets;
  }
  // The solve of work toward targets (see the class comment). Always the success value.
  CheckResult Run(const PoseHierarchy& pose, PoseHierarchy& work, LimbTargetsB& targets,
                  const LimbTargetsB* overrideTargets, bool runTrunk, bool applyOffsets, float dt);
  // Targets read from pose without retargeting: the chain end of each limb slot with bones, and the
  // trunk end as in BuildTargets.
  LimbTargetsB ReadTargetsFromPose(const PoseHierarchy& pose) const;

  // 1 -> 0, 2 -> 1, 4 -> 2, 5 -> 3, every other value -1.
  static int32_t SlotOfLimbType(int32_t limbType);
  // For limb types 1, 2, 4, 5: the state exists and its options are enabled; false otherwise.
  bool IsLimbEnabled(int32_t limbType) const;
  void DrawDebug() const { trunk_->DrawDebug(); }
  bool TrunkIsMultiBone() const { return trunk_->IsMultiBone(); }

  // ---- the offset pre-step (LimbSolverBOffsets.cpp) ----
  // Root, spine, limb-target, clavicle and upper-leg offsets, in that order.
  void ApplyOffsets(LimbTargetsB& targets, PoseHierarchy& work);
  void ApplyRootOffset(PoseHierarchy& work, LimbTargetsB& targets);
  void ApplySpineOffsets(PoseHierarchy& work, LimbTargetsB& targets);
  void AdjustLimbTarget(int32_t limbType, const LimbSolveStateB* state, LimbTargetsB& targets);
  // A clavicle offset in the rest pose's world axes, carrying the arm's target slot k with it.
  void ApplyClavicleOffset(const ClavicleOffsetB& offset, int32_t bone, PoseHierarchy& work, LimbTargetsB& targets,
                           int32_t k) const;
  // An offset and Euler rotation (degrees) in the bone's own rest axes; no target is carried.
  void ApplyBoneLocalOffset(engine::Vector3 offset, engine::Vector3 euler, int32_t bone, PoseHierarchy& work) const;
  // The bone's local matrix followed by TRS(offset.First, Euler(offset.Second)); globals are not
  // recomputed. targets (may be null) are carried by carryFlags (LimbTargetsB::MoveWith).
  static void ApplyLocalOffset(int32_t bone, PoseHierarchy& work, LimbTargetsB* targets, int32_t carryFlags,
                               const VectorPairB& offset);
  // The head: back toward its world rotation headStart by 1 - Follow, then its rest-relative offset.
  void ApplyHeadOffset(PoseHierarchy& work, engine::Quaternion headStart) const;

  LimbStateB State;

  int32_t HeadBone() const { return headBone_; }
  const std::array<LimbSolveStateB*, 4>& States() const { return states_; }
  LimbSolveStateB* Leg1() const { return states_[0]; }
  LimbSolveStateB* Leg2() const { return states_[1]; }
  LimbSolveStateB* Arm1() const { return states_[2]; }
  LimbSolveStateB* Arm2() const { return states_[3]; }
  IRootStageB* RootAligner() const { return rootAligner_; }
  ISplineChainSolverB* Trunk() const { return trunk_; }
  const BonePoseTable& BoneTable() const { return boneTable_; }
  const std::vector<int32_t>& RefitBones() const { return refitBones_; }
  const std::vector<engine::Quaternion>& RefitRotations() const { return refitRotations_; }
  // How many times the re-fit solved its bone table (since construction).
  int RefitCount() const { return refitCount_; }

 private:
  void UpperBodyRefit(PoseHierarchy& work, const LimbTargetsB& targets);
  // The bone table key of a bone, made once per bone.
  const std::string& RefitKey(int32_t bone);

  const RigProfileBaseB& rig_;
  IRootStageB* rootAligner_;
  ISplineChainSolverB* trunk_;
  int32_t headBone_ = -1;
  std::array<LimbSolveStateB*, 4> states_;
  BonePoseTable boneTable_;
  std::vector<int32_t> refitBones_;
  std::vector<engine::Quaternion> refitRotations_;
  std::vector<std::string> refitKeys_;
  int refitCount_ = 0;
};

}  // namespace appweave
