/*
 * Runs a body solver on an avatar's rig and hides which of two solver generations does the work.
 * Setup chooses from the definition: it either prepares the definition for the first-generation
 * solver held here or creates hostB_, to which the other calls then mostly forward. BindRig must
 * follow Setup before Solve has an effect, and Rebind later swaps the definition on the same rig.
 * In the first generation a successful bind is followed by solver initialisation, stage creation
 * and the bone flags, in that order. Bind problems are collected in issues_, which each new
 * first-generation bind clears.
 */
#include "app/avatar/SolverHost.h"

#include <cstddef>
#include <string>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigSource.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// The transform at the head slot's last bound position in bones; null when there is none.
engine::Ref<engine::Transform> LastHeadBone(const std::shared_ptr<IJointSlot>& head,
                                            std::span<const engine::Ref<engine::Transform>> bones) {
  if (!head || head->BoneIndices().empty()) return {};
  // The slot stores positions in the profile's own bone list, so bones must come from the same
  // profile as head.
  const int32_t position = head->BoneIndices().back();
  if (position < 0 || static_cast<std::size_t>(position) >= bones.size()) return {};
  return bones[static_cast<std::size_t>(position)];
}

}  // namespace

// The solver is created on profiles that are still unbound; its Init waits until a bind has
// succeeded.
SolverHost::SolverHost()
    : solverA_(BodySolverGen1Seam::Get().CreateBodySolver(profileTables_, profilePlain_)) {}

SolverHost::~SolverHost() = default;

// Both checks come before the first assignment, so a refused definition leaves the host as it was.
// The rig must be a live component, since it is dereferenced right away.
void SolverHost::Setup(std::shared_ptr<ISkeletonDefinitionA> definition, engine::Ref<RestPoseSolver> rig) {
  if (!definition) throw ArgumentMissingError("SolverHost::Setup: no definition");
  if (!definition->SolverData()) throw ArgumentMissingError("SolverHost::Setup: definition without solver data");
  definition_ = std::move(definition);
  definition_->SolverData()->EnsureDefaults();
  rigComponent_ = std::move(rig);
  RestPoseSolver& rigComponent = *rigComponent_;

  if (!definition_->PrefersGeneration2()) {
    definition_->SetupFromRig(rigComponent);
    return;
  }
  IBodySolverGen2Factory& gen2 = BodySolverGen2Seam::Get();
  const std::shared_ptr<ISkeletonDefinitionB> definitionB = gen2.CreateDefinition(rigComponent);
  // Fields the two definitions share carry over by their serialised names.
  definitionB->FromJsonOverwrite(definition_->ToJson());
  // When the JSON brought no nodes, the rig supplies them: parents {-1, 0, 1} give ids {0, 1, 2}
  // with the same parent positions. The rest matrices come from the first-generation definition.
  if (definitionB->NodeIds().empty()) {
    const auto& parents = rigComponent.ParentIndices();
    auto& ids = definitionB->NodeIds();
    for (std::size_t i = 0; i < parents.size(); ++i) ids.push_back(static_cast<int32_t>(i));
    definitionB->ParentPositions().assign(parents.begin(), parents.end());
    const auto locals = definition_->BoneLocalMatrices();
    definitionB->RestLocals().assign(locals.begin(), locals.end());
  }
  hostB_ = gen2.CreateSolverHost();
  hostB_->Setup(definitionB->Clone(), rigComponent);
}

void SolverHost::BindRig(const std::shared_ptr<RigSource>& source) {
  if (!source) throw ArgumentMissingError("SolverHost::BindRig: no rig source");
  // The first-generation profiles, issues_ and isBound_ are left untouched on this path.
  if (hostB_) {
    hostB_->BindRig(BodySolverGen2Seam::Get().CreateRigSource(source->Pose().get(), source->Rig().get(),
                                                              source->Aliases()));
    return;
  }
  if (!definition_) throw InvalidOperationError("SolverHost::BindRig: Setup has not run");
  issues_.clear();
  // The tables profile is bound first because the plain profile binds against it.
  profileTables_.Bind(source->Pose(), source->Rig(), source->Aliases());
  profilePlain_.Bind(profileTables_, definition_->ApplySetupIfFlagged(*rigComponent_), rigComponent_);
  // Records that a bind has run, whatever its result; IsRigBound below gives the result.
  isBound_ = true;
  ReportBindRefusal();
  if (!IsRigBound()) return;
  // Init has to come first: ApplySolverData and RebuildBoneFlags return without doing anything
  // while the solver is not initialised.
  solverA_->Init(issues_);
  ApplySolverData(definition_->SolverData());
  RebuildBoneFlags();
}

void SolverHost::Rebind(std::shared_ptr<ISkeletonDefinitionA> definition) {
  definition_ = std::move(definition);
  // The second generation has its own binding; the first-generation profiles stay unbound there.
  if (hostB_) return;
  if (!definition_) throw ArgumentMissingError("SolverHost::Rebind: no definition");
  issues_.clear();
  // The rig is the one from the last BindRig, so that call must have come before. It is held as a
  // local copy because the profile it comes from is about to be bound again.
  const engine::Ref<RestPoseSolver> rig = profilePlain_.RigComponent();
  // The tables profile keeps its earlier binding, as it takes nothing from the definition.
  profilePlain_.Bind(profileTables_, definition_->ApplySetupIfFlagged(*rig), rig);
  ReportBindRefusal();
  if (!IsRigBound()) return;
  solverA_->Init(issues_);
  ApplySolverData(definition_->SolverData());
  RebuildBoneFlags();
}

void SolverHost::ReportBindRefusal() {
  // The avatar stays undriven; the issue list and the log say why.
  const std::string& refusal = profilePlain_.BindRefusal();
  // An unbound profile without a refusal text is passed over without an issue or a log entry.
  if (profilePlain_.IsBound() || refusal.empty()) return;
  issues_.emplace_back(RigValidationIssue::kBindingRefused, nullptr, refusal);
  engine::Debug::LogWarning(refusal);
}

void SolverHost::ApplySolverData(const std::shared_ptr<ISolverDataC>& data) {
  // The first-generation plain profile is never bound in a second-generation host: nothing here
  // may read it.
  if (hostB_ || !IsReady()) return;
  // Reached when the solver is ready; before that, null data is ignored without an error.
  if (!data) throw ArgumentMissingError("SolverHost::ApplySolverData: no solver data");
  const auto trunk = profilePlain_.GetJointSlot(JointType::Trunk);
  // The data must take in the trunk's bone count before the stages are created from it.
  data->Apply(static_cast<int32_t>(trunk->BoneIndices().size()));
  solverA_->CreateStages(*data);
}

void SolverHost::SetSolverData(const ISolverDataC& data) {
  if (!definition_) throw InvalidOperationError("SolverHost::SetSolverData: no definition");
  // The clone keeps later changes to the caller's object away from the solver. If the solver is
  // not ready yet, the copy waits in the definition and the next successful bind applies it.
  std::shared_ptr<ISolverDataC> copy = data.Clone();
  definition_->SetSolverData(copy);
  ApplySolverData(copy);
}

void SolverHost::RebuildBoneFlags() {
  if (hostB_ || !IsReady()) return;
  boneFlags_.assign(profilePlain_.RigComponent()->Bones().size(), false);
  // The trunk root is a position in the plain profile's list, while the flags are indexed by rig
  // component bone, hence the conversion. With four bones and a result of 1 the flags become
  // false, true, false, false; a result out of range leaves them all false.
  const int32_t root = profilePlain_.ToRigComponentIndex(profilePlain_.TrunkRootBone());
  if (root >= 0 && static_cast<std::size_t>(root) < boneFlags_.size()) {
    boneFlags_[static_cast<std::size_t>(root)] = true;
  }
}

void SolverHost::ResetSolver() {
  if (hostB_) {
    hostB_->ResetSolver();
  } else {
    solverA_->Reset();
  }
}

void SolverHost::SetPairValue(engine::Vector2 value) {
  if (hostB_) {
    hostB_->TablesProfile().SetPairValue(true, false, value);
  } else {
    profileTables_.SetPairValue(true, false, value);
  }
}

// The second-generation host does not receive passThrough. In the first generation an unbound or
// uninitialised solver makes the call a silent no-op.
void SolverHost::Solve(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
                       const std::shared_ptr<void>& passThrough,
                       const std::optional<engine::Matrix4x4>& rootPlacement) {
  if (hostB_) {
    hostB_->Solve(steps, pose, dt, rootPlacement);
    return;
  }
  if (!isBound_ || !solverA_->IsInitialised()) return;
  solverA_->Update(steps, pose, dt, passThrough);
  // The placement needs the solved pose, so it comes after Update; without one, the solver's
  // result stands.
  if (!rootPlacement) return;
  const int32_t root = profilePlain_.TrunkRootBone();
  const auto& bones = profilePlain_.Bones();
  if (root < 0 || static_cast<std::size_t>(root) >= bones.size()) return;
  const engine::Ref<engine::Transform>& bone = bones[static_cast<std::size_t>(root)];
  // The placement applies after the bone's own (solved) world transform.
  const engine::Matrix4x4 placed = *rootPlacement * bone->localToWorldMatrix();
  // A placement that shifts by (0, 0, 2) takes a bone at (1, 0, 0) to (1, 0, 2). Scale is not
  // written back, so a scaled placement can move the bone but does not resize it.
  bone->SetPositionAndRotation(placed.GetPosition(), placed.rotation());
}

bool SolverHost::IsRigBound() const { return hostB_ ? hostB_->IsRigBound() : profilePlain_.IsBound(); }

// Stricter than IsRigBound: in the first generation the solver must be initialised as well as the
// profile bound.
bool SolverHost::IsReady() const {
  if (hostB_) return hostB_->IsReady();
  return profilePlain_.IsBound() && solverA_->IsInitialised();
}

std::shared_ptr<BoneHierarchyList> SolverHost::GetRigObject() const {
  if (hostB_) return hostB_->GetRigObject();
  return IsReady() ? profilePlain_.Hierarchy() : nullptr;
}

std::pair<int32_t, int32_t> SolverHost::GetLegEndBoneIds() const {
  return hostB_ ? hostB_->PlainProfile().LegEndBoneIds() : profilePlain_.LegEndBoneIds();
}

// Gives an index into the rig component's bones, not a position in the profile's list.
int32_t SolverHost::GetReferenceBoneIndex() const {
  if (hostB_) {
    IRigProfileB& plain = hostB_->PlainProfile();
    return plain.IndexOfJoint(plain.TrunkRootPosition());
  }
  return profilePlain_.ToRigComponentIndex(profilePlain_.TrunkRootBone());
}

engine::Ref<engine::Transform> SolverHost::GetHeadBone() const {
  if (hostB_) {
    IRigProfileB& plain = hostB_->PlainProfile();
    return LastHeadBone(plain.HeadSlot(), plain.Bones());
  }
  return LastHeadBone(profilePlain_.GetJointSlot(JointType::Head), profilePlain_.Bones());
}

// Setup stores the definition before it picks a generation, so this also works with a
// second-generation host.
std::shared_ptr<ISolverDataC> SolverHost::SolverData() const {
  if (!definition_) throw InvalidOperationError("SolverHost::SolverData: no definition");
  return definition_->SolverData();
}

// The reference shows the current flags, which a later bind overwrites; copy them to keep a state.
const std::vector<bool>& SolverHost::BoneFlags() const {
  return hostB_ ? hostB_->BoneFlags() : boneFlags_;
}

}  // namespace appweave
