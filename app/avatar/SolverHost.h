// `SolverHost`: the per-avatar owner of one body solver and the only way the rest of the system
// drives one. It holds either the first-generation solver with its two rig profiles or a
// second-generation host, chosen once in Setup (the second generation unless the definition's
// options ask for the first), and forwards every call to the active generation.
//
// CreateRoutine builds a first-generation definition for a rig over several frames: it matches
// the mapping asset's reference bone names to the rig, validates the rig and fills the
// definition's joint slots and slot links.
//
// Main thread only: every entry runs in the engine's update or in a coroutine on the main
// thread. The host owns its profiles, solver, lists and second-generation host; the definition,
// the rig component and the rig source belong to the avatar.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/avatar/RigValidationIssue.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/avatar/seams/BodySolverGen2Seam.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector2.h"

namespace appweave {

class BoneHierarchyList;
class RestPoseSolver;
class RigMappingAsset;
class RigSource;

class SolverHost {
 public:
  using DefinitionCallback = std::function<void(std::shared_ptr<ISkeletonDefinitionA>)>;

  // The rate callers step the solver at (1/60 s per Solve).
  static constexpr int32_t kFrameRate = 60;

  // New profiles, a first-generation solver over them (through the first-generation seam), an
  // empty issue list; no generation chosen yet.
  SolverHost();
  ~SolverHost();
  SolverHost(const SolverHost&) = delete;
  SolverHost& operator=(const SolverHost&) = delete;

  // Called once, right after construction and after the rig's rest pose was captured. Stores the
  // definition (which must carry solver data; ArgumentMissingError otherwise) and fills in its
  // missing solver-data parts, then sets up the generation the definition's options choose: the
  // first sets the definition up from the rig; the second builds a second-generation definition
  // from the rig, copies the definition's fields into it through JSON (filling its index lists
  // from the rig when the copy left them empty) and sets up a second-generation host with a copy.
  void Setup(std::shared_ptr<ISkeletonDefinitionA> definition, engine::Ref<RestPoseSolver> rig);

  // A routine (start it on a behaviour) that matches asset's reference bone names to capture's
  // bones over several frames, validates the rig (a failure logs one warning and goes on), fills
  // a new definition's slot links and solver-data defaults, marks it complete and hands it to
  // callback. Without a callback it ends at once. The caller first puts the rig back into its
  // rest pose. A matched transform that capture does not know ends the routine with an error
  // before the callback. asset must outlive the routine (callers pass RigMappingAsset::Instance).
  static engine::IEnumerator CreateRoutine(const RigMappingAsset& asset, engine::Ref<RestPoseSolver> capture,
                                           DefinitionCallback callback);

  // Binds the avatar's rig (source required; ArgumentMissingError otherwise). Second generation:
  // hands a second-generation copy of the source to its host. First generation: clears the
  // issues, binds both profiles, marks the host bound and, when the plain profile bound,
  // initialises the solver, feeds it the definition's solver data and rebuilds the bone flags.
  // When the plain profile refused a definition made over another rig, the issues (and the log)
  // say so and the avatar stays undriven.
  void BindRig(const std::shared_ptr<RigSource>& source);
  // Stores definition and, in the first generation, binds the plain profile again over its rig
  // (a refusal reported as in BindRig) and re-initialises the solver when bound. The second
  // generation only stores it.
  void Rebind(std::shared_ptr<ISkeletonDefinitionA> definition);
  // First generation, when ready: sizes data to the bound trunk slot's bone count and hands it to
  // the solver. Nothing otherwise (and nothing in the second generation). Throws
  // ArgumentMissingError for missing data when it would be used.
  void ApplySolverData(const std::shared_ptr<ISolverDataC>& data);
  // The definition's solver data becomes a copy of data, then ApplySolverData with the copy.
  void SetSolverData(const ISolverDataC& data);
  // First generation, when ready: one false flag per rig bone, true at the trunk root's bone (none
  // when it has no rig bone). Nothing otherwise.
  void RebuildBoneFlags();
  void ResetSolver();
  // Hands value to the active tables profile, exchanged when the application's mirror setting is
  // on.
  void SetPairValue(engine::Vector2 value);
  // One solver step of dt seconds (callers pass 1/60). pose may be null: the solver then captures
  // the rig's world pose. rootPlacement, when given, is applied after the trunk root bone's own
  // world transform (first generation; the second forwards it). passThrough reaches only the
  // first-generation solver. The first generation does nothing until bound and initialised.
  void Solve(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
             const std::shared_ptr<void>& passThrough,
             const std::optional<engine::Matrix4x4>& rootPlacement);

  bool IsRigBound() const;
  bool IsReady() const;
  // The plain profile's hierarchy when ready (second generation: its host's rig object); null
  // otherwise.
  std::shared_ptr<BoneHierarchyList> GetRigObject() const;
  // Rig-component bone ids of the two legs' end bones, from the active plain profile.
  std::pair<int32_t, int32_t> GetLegEndBoneIds() const;
  // Rig-component bone index of the active plain profile's trunk root; -1 when it has none.
  int32_t GetReferenceBoneIndex() const;
  // The bone at the active plain profile's last bound head bone; null when the head slot has
  // none.
  engine::Ref<engine::Transform> GetHeadBone() const;

  RigProfileTables& ProfileTables() { return profileTables_; }
  RigProfilePlain& ProfilePlain() { return profilePlain_; }
  const RigProfilePlain& ProfilePlain() const { return profilePlain_; }
  IBodySolverA& SolverA() { return *solverA_; }
  ISolverHostB* HostB() const { return hostB_.get(); }
  const std::vector<RigValidationIssue>& Issues() const { return issues_; }
  const std::shared_ptr<ISkeletonDefinitionA>& Definition() const { return definition_; }
  bool IsBound() const { return isBound_; }
  void SetIsBound(bool value) { isBound_ = value; }
  int32_t FrameRate() const { return frameRate_; }
  const engine::Ref<RestPoseSolver>& RigComponent() const { return rigComponent_; }
  // The definition's solver data; throws InvalidOperationError without a definition.
  std::shared_ptr<ISolverDataC> SolverData() const;
  // The second-generation host's flags when it is active, else this host's.
  const std::vector<bool>& BoneFlags() const;

  // Process-wide, true from program start; the first-generation update consults it and the
  // studio's re-solve clears it around one reset-and-solve. Main thread only.
  static bool SolverStaticFlag() { return solverStaticFlag_; }
  static void SetSolverStaticFlag(bool value) { solverStaticFlag_ = value; }

 private:
  // Adds the plain profile's refusal of the last binding, if any, to the issues and logs it.
  void ReportBindRefusal();

  RigProfileTables profileTables_;
  RigProfilePlain profilePlain_;
  std::unique_ptr<IBodySolverA> solverA_;
  std::unique_ptr<ISolverHostB> hostB_;
  std::vector<RigValidationIssue> issues_;
  bool isBound_ = false;
  std::shared_ptr<ISkeletonDefinitionA> definition_;
  int32_t frameRate_ = kFrameRate;
  std::vector<bool> boneFlags_;
  engine::Ref<RestPoseSolver> rigComponent_;

  static inline bool solverStaticFlag_ = true;
};

}  // namespace appweave
