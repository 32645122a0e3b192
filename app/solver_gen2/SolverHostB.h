// `SolverHostB`: the second-generation half of an avatar's SolverHost, and the rig binding's
// ISolverHostB. It owns the avatar's two second-generation profiles (the tables profile of the
// incoming pose's skeleton, the plain profile of the avatar's own rig) and one BodySolverB over
// them, holds the avatar's definition and the rig checks' issues, binds the rig, hands the solver
// its data, runs it each frame and can place the rig's reference bone afterwards.
//
// SolverHost creates it through the second-generation seam when the avatar's options select this
// generation, calls Setup once, then forwards binding, reset, readiness and the per-frame solve.
// BuildDefinitionRoutine (SolverHostBRoutine.cpp) builds a definition for a rig over several frames.
//
// Main thread only. The definition and the mapping belong to the avatar; the profiles, the solver
// and the lists belong to the host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/avatar/seams/BodySolverGen2Seam.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/SolverDataC2.h"
#include "app/solver_gen2/BodySolverB.h"
#include "app/solver_gen2/LimbTargetsB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "app/solver_gen2/RigSourceB.h"
#include "app/solver_gen2/RigValidationIssueB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

class RestPoseSolver;
class RigMappingAsset;

class SolverHostB final : public ISolverHostB {
 public:
  using DefinitionCallback = std::function<void(std::shared_ptr<SkeletonDefinitionB>)>;

  static constexpr int32_t kFrameRate = 60;

  // New profiles, a solver over them, empty lists; not bound.
  SolverHostB();
  ~SolverHostB() override;
  SolverHostB(const SolverHostB&) = delete;
  SolverHostB& operator=(const SolverHostB&) = delete;

  // ---- ISolverHostB ----
  // definition must be a SkeletonDefinitionB (InvalidDataError otherwise) with solver data
  // (ArgumentMissingError otherwise).
  void Setup(std::shared_ptr<ISkeletonDefinitionB> definition, RestPoseSolver& rig) override;
  // source must be a RigSourceB (ArgumentMissingError for none, InvalidDataError for another kind).
  void BindRig(std::shared_ptr<IRigSourceB> source) override;
  bool IsRigBound() const override { return plainProfile_.IsBound(); }
  bool IsReady() const override { return plainProfile_.IsBound() && solver_.Initialised(); }
  // The plain profile's node list when ready, else null.
  std::shared_ptr<BoneHierarchyList> GetRigObject() const override;
  void ResetSolver() override { solver_.Reset(); }
  // steps: align root, solve limbs, run the limb solver, apply offsets. pose (source indexing) may
  // be null: the solver then captures the source rig. No override targets.
  void Solve(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
             const std::optional<engine::Matrix4x4>& rootPlacement) override;
  IRigProfileB& TablesProfile() override { return tablesProfile_; }
  IRigProfileB& PlainProfile() override { return plainProfile_; }
  // The bone mask (one flag per mapped bone).
  const std::vector<bool>& BoneFlags() const override { return boneMask_; }

  // ---- the host's own operations ----
  // Stores definition and mapping (both required) and repairs the definition's solver data.
  void Setup(std::shared_ptr<SkeletonDefinitionB> definition, engine::Ref<RestPoseSolver> mapping);
  // Binds the tables profile from source, the plain profile from the definition over the host's
  // mapping, then (when the plain profile bound) initialises the solver, pushes the definition's
  // solver data and builds the bone mask. The issue list starts empty. Setup must have run
  // (InvalidOperationError otherwise).
  void BindRig(const RigSourceB& source);
  // Replaces the definition and binds the plain profile again on its current mapping; when it
  // binds, the solver is rebuilt as in BindRig. rigBound is not changed.
  void RebindDefinition(std::shared_ptr<SkeletonDefinitionB> definition);
  // The definition's solver data becomes a repaired copy of data, then PushSolverData with it.
  void ApplySolverData(SolverDataC2& data);
  // When ready: sizes data's spine offsets to the bound trunk (one per bone after the first) and
  // hands the repaired data to the solver. Nothing otherwise.
  void PushSolverData(SolverDataC2& data);
  // When ready: one flag per mapped bone, set for the reference bone and for every bone whose
  // parent in the definition differs from its parent in the rig. Nothing otherwise.
  void BuildBoneMask();
  // The per-frame solve: nothing until bound and initialised; then BodySolverB::Update and, when
  // rootPlacement is given, the reference bone's transform becomes rootPlacement x its world
  // matrix (position and rotation).
  void Solve(bool alignRoot, bool solveLimbs, bool runLimbSolver, bool applyOffsets, PoseHierarchy* pose, float dt,
             const LimbTargetsB* overrideTargets, const std::optional<engine::Matrix4x4>& rootPlacement);

  // A routine (start it on a behaviour) that matches asset's reference bone names to mapping's
  // bones over several frames, builds a definition's chains from the match (RigChainBuilderB),
  // repairs its solver data, marks it built and hands it to onBuilt. Without onBuilt it ends at
  // once. asset must outlive the routine.
  static engine::IEnumerator BuildDefinitionRoutine(const RigMappingAsset& asset, engine::Ref<RestPoseSolver> mapping,
                                                    DefinitionCallback onBuilt);

  // ---- fields ----
  const std::vector<RigValidationIssueB>& Issues() const { return issues_; }
  bool RigBound() const { return rigBound_; }
  void SetRigBound(bool value) { rigBound_ = value; }
  RigProfileTablesB& Tables() { return tablesProfile_; }
  RigProfilePlainB& Plain() { return plainProfile_; }
  BodySolverB& Solver() { return solver_; }
  const std::shared_ptr<SkeletonDefinitionB>& Definition() const { return definition_; }
  const std::vector<bool>& BoneMask() const { return boneMask_; }
  const std::shared_ptr<SolverDataC2>& GetSolverData() const;
  const engine::Ref<RestPoseSolver>& Mapping() const { return mapping_; }
  int32_t FrameRate() const { return frameRate_; }

 private:
  // Solver initialisation, data and bone mask after the plain profile bound.
  void InitSolver();
  // The input pose as the solver's concrete type (a copy for a pose of another kind).
  PoseHierarchy* ConcretePose(IPoseHierarchy* pose);

  RigProfileTablesB tablesProfile_;
  RigProfilePlainB plainProfile_;
  BodySolverB solver_;
  std::vector<RigValidationIssueB> issues_;
  bool rigBound_ = false;
  std::shared_ptr<SkeletonDefinitionB> definition_;
  std::vector<bool> boneMask_;
  engine::Ref<RestPoseSolver> mapping_;
  int32_t frameRate_ = kFrameRate;
  PoseHierarchy inputCopy_;
};

}  // namespace appweave
