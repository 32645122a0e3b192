/*
 * Carries an avatar from its definition to a posed rig. Setup stores the definition and mapping,
 * BindRig binds the tables profile and then the plain profile that refers to it, and InitSolver
 * starts the solver over both, feeds it the definition's data and builds the bone mask. Solve then
 * runs per frame and does nothing until binding and initialisation are done. Solver data lives in
 * the definition, so replacing the definition replaces the data as well.
 */
#include "app/solver_gen2/SolverHostB.h"

#include <string>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/foundation/Errors.h"

namespace appweave {

using engine::Matrix4x4;

// Both profiles are declared before solver_, so they are constructed by the time the solver
// receives them. Keep that member order in the class.
SolverHostB::SolverHostB() : solver_(tablesProfile_, plainProfile_) {}

SolverHostB::~SolverHostB() = default;

void SolverHostB::Setup(std::shared_ptr<ISkeletonDefinitionB> definition, RestPoseSolver& rig) {
  auto concrete = std::dynamic_pointer_cast<SkeletonDefinitionB>(definition);
  // A null definition also fails the cast, so it ends here with InvalidDataError and not with the
  // ArgumentMissingError of the other overload.
  if (!concrete) throw InvalidDataError("SolverHostB::Setup: not a second-generation definition");
  Setup(std::move(concrete), engine::Ref<RestPoseSolver>(std::static_pointer_cast<RestPoseSolver>(rig.shared_from_this())));
}

void SolverHostB::Setup(std::shared_ptr<SkeletonDefinitionB> definition, engine::Ref<RestPoseSolver> mapping) {
  if (!definition) throw ArgumentMissingError("SolverHostB::Setup: no definition");
  if (!definition->SolverData()) throw ArgumentMissingError("SolverHostB::Setup: definition without solver data");
  if (!mapping) throw ArgumentMissingError("SolverHostB::Setup: no mapping");
  // Every argument check comes before this first assignment, so a rejected call leaves the earlier
  // definition and mapping in place.
  definition_ = std::move(definition);
  definition_->SolverData()->EnsureDefaults();
  mapping_ = std::move(mapping);
}

void SolverHostB::BindRig(std::shared_ptr<IRigSourceB> source) {
  if (!source) throw ArgumentMissingError("SolverHostB::BindRig: no rig source");
  const auto* concrete = dynamic_cast<const RigSourceB*>(source.get());
  if (concrete == nullptr) throw InvalidDataError("SolverHostB::BindRig: not a second-generation rig source");
  BindRig(*concrete);
}

void SolverHostB::BindRig(const RigSourceB& source) {
  if (!definition_) throw InvalidOperationError("SolverHostB::BindRig: Setup has not run");
  issues_.clear();
  tablesProfile_.Bind(source.Root(), source.Mapping(), source.AliasTable(), &issues_);
  // The host's own mapping, not the source's: the plain profile describes the avatar's rig.
  plainProfile_.Bind(&tablesProfile_, definition_, mapping_);
  // Set even when the plain profile did not bind. IsRigBound asks the profile itself, so the two
  // can disagree.
  rigBound_ = true;
  if (!plainProfile_.IsBound()) return;
  InitSolver();
}

void SolverHostB::RebindDefinition(std::shared_ptr<SkeletonDefinitionB> definition) {
  if (!definition || !definition->SolverData()) {
    throw ArgumentMissingError("SolverHostB::RebindDefinition: no definition or no solver data");
  }
  definition_ = std::move(definition);
  issues_.clear();
  // Reuses the mapping the profile is bound to, not mapping_, so a mapping stored by a later Setup
  // takes effect only through BindRig.
  plainProfile_.Bind(&tablesProfile_, definition_, plainProfile_.BoundMapping());
  if (!plainProfile_.IsBound()) return;
  InitSolver();
}

void SolverHostB::InitSolver() {
  // Init must come first: the two calls below return early unless the solver reports itself
  // initialised.
  solver_.Init(issues_);
  PushSolverData(*definition_->SolverData());
  BuildBoneMask();
}

void SolverHostB::ApplySolverData(SolverDataC2& data) {
  if (!definition_) throw InvalidOperationError("SolverHostB::ApplySolverData: Setup has not run");
  // Clone repairs data first, so the copy is complete whatever arrived.
  std::shared_ptr<SolverDataC2> copy = data.Clone();
  // Stored even when the solver is not ready. InitSolver reads the data from the definition, so
  // settings applied before binding reach the solver later.
  definition_->SetSolverData(copy);
  PushSolverData(*copy);
}

void SolverHostB::PushSolverData(SolverDataC2& data) {
  if (!IsReady()) return;
  // The repair has to precede the use of Offsets below. Both steps change the caller's object in
  // place.
  data.EnsureDefaults();
  const auto n = static_cast<int32_t>(plainProfile_.GetJointSlot(JointType::Trunk)->BoneIndices().size());
  data.Offsets->CopyCurveEntries(n);
  solver_.ApplySolverData(data);
}

void SolverHostB::BuildBoneMask() {
  if (!IsReady()) return;
  const RestPoseSolver& mapping = *plainProfile_.BoundMapping();
  boneMask_.assign(mapping.Bones().size(), false);
  const int32_t reference = plainProfile_.IndexOfJoint(plainProfile_.PelvisIndex());
  // Without a valid reference bone the mask keeps its full size with every flag false, and no
  // parents are compared.
  if (reference < 0 || static_cast<std::size_t>(reference) >= boneMask_.size()) return;
  boneMask_[static_cast<std::size_t>(reference)] = true;

  const SkeletonDefinitionB& def = *definition_;
  const auto& ids = def.NodeIds();
  const auto& parentPositions = def.ParentPositions();
  const auto& rigParents = mapping.ParentIndices();
  for (std::size_t i = 0; i < ids.size() && i < parentPositions.size(); ++i) {
    const int32_t id = ids[i];
    if (id < 0 || static_cast<std::size_t>(id) >= boneMask_.size()) continue;
    const int32_t rp = rigParents[static_cast<std::size_t>(id)];
    // dp is a position in the definition's list while rp is a rig bone index, so dp goes through
    // ids before they are compared. With ids {4, 7, 9} and dp 1 for bone 9, the definition's
    // parent is 7: rig parent 7 leaves bone 9 unmarked, rig parent 4 marks it.
    const int32_t dp = parentPositions[i];
    // A root on both sides has to leave here, as the test below would count its -1 as a
    // difference.
    if (rp == -1 && dp == -1) continue;
    // A root on one side only, or another parent: re-parented. Marks are only ever set here.
    const bool differs = rp == -1 || dp == -1 || rp != ids.at(static_cast<std::size_t>(dp));
    if (differs) boneMask_[static_cast<std::size_t>(id)] = true;
  }
}

std::shared_ptr<BoneHierarchyList> SolverHostB::GetRigObject() const {
  return IsReady() ? plainProfile_.NodeList() : nullptr;
}

PoseHierarchy* SolverHostB::ConcretePose(IPoseHierarchy* pose) {
  if (pose == nullptr) return nullptr;
  if (auto* concrete = dynamic_cast<PoseHierarchy*>(pose)) return concrete;
  // A pose from another factory: solve on a copy of it.
  inputCopy_ = PoseHierarchy(std::vector<int>(pose->ParentIndices().begin(), pose->ParentIndices().end()),
                             PoseHierarchy::ChildListsFromParents(pose->ParentIndices()),
                             std::vector<Matrix4x4>(pose->LocalMatrices().begin(), pose->LocalMatrices().end()));
  // The solver then works on the host's copy, so its changes do not reach the caller's pose, and
  // the next converted pose overwrites the copy.
  return &inputCopy_;
}

void SolverHostB::Solve(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
                        const std::optional<Matrix4x4>& rootPlacement) {
  Solve(steps[0], steps[1], steps[2], steps[3], ConcretePose(pose), dt, nullptr, rootPlacement);
}

void SolverHostB::Solve(bool alignRoot, bool solveLimbs, bool runLimbSolver, bool applyOffsets, PoseHierarchy* pose,
                        float dt, const LimbTargetsB* overrideTargets, const std::optional<Matrix4x4>& rootPlacement) {
  if (!rigBound_ || !solver_.Initialised()) return;
  solver_.Update(alignRoot, solveLimbs, runLimbSolver, applyOffsets, pose, dt, overrideTargets);
  if (!rootPlacement) return;
  const int32_t root = plainProfile_.PelvisIndex();
  if (root < 0 || root >= plainProfile_.BoneCount()) return;
  const engine::Ref<engine::Transform>& bone = plainProfile_.BoneList()[static_cast<std::size_t>(root)];
  if (!bone) return;
  // The placement applies after the bone's own (solved) world transform.
  const Matrix4x4 placed = *rootPlacement * bone->localToWorldMatrix();
  // Only position and rotation are written back; scale in the placement is not applied.
  bone->SetPositionAndRotation(placed.GetPosition(), placed.rotation());
}

const std::shared_ptr<SolverDataC2>& SolverHostB::GetSolverData() const {
  if (!definition_) throw InvalidOperationError("SolverHostB::GetSolverData: Setup has not run");
  return definition_->SolverData();
}

}  // namespace appweave
