/*
 * Runs one frame of limb solving on a work pose, using up to four limb states and a trunk solver.
 * BuildTargets fills a target set from the source pose and the still unsolved work pose; Run then
 * changes that set in place and solves toward it. The order in Run matters: the trunk moves first,
 * then the arms in slots 2 and 3, then the trunk is re-fitted if an arm missed its target, and
 * only then slots 0 and 1 and the head follow. ReadTargetsFromPose fills the same kind of target
 * set directly from a finished pose.
 */
#include "app/solver_gen2/LimbSolverB.h"

#include <optional>

#include "app/foundation/MatrixUtil.h"
#include "app/solver_gen2/RigProfileBaseB.h"
#include "app/solver_gen2/SolverTextsB.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// The two tables are inverses and must change together: limb type 4 reads kSlotByType[3] = 2, and
// kSlotTypes[2] is 4. Type 3 has no slot.
constexpr std::array<int32_t, 4> kSlotTypes = {1, 2, 4, 5};
constexpr std::array<int32_t, 5> kSlotByType = {0, 1, -1, 2, 3};
constexpr int kRefitIterations = 10;

}  // namespace

// The states come in slot order and may be null, but trunk is used without a check. boneTable_ is
// built from State.Tolerance, so State has to be declared before it in the class, as members are
// initialised in declaration order.
LimbSolverB::LimbSolverB(const RigProfileBaseB& rig, IRootStageB* rootAligner, ISplineChainSolverB* trunk,
                         LimbSolveStateB* state0, LimbSolveStateB* state1, LimbSolveStateB* state2,
                         LimbSolveStateB* state3)
    : rig_(rig),
      rootAligner_(rootAligner),
      trunk_(trunk),
      states_{state0, state1, state2, state3},
      boneTable_(kRefitIterations, State.Tolerance) {}

void LimbSolverB::Bind() {
  // Reset first, so a rig without a head slot leaves -1 and Run takes identity as the head's
  // starting rotation.
  headBone_ = -1;
  const auto head = rig_.GetJointSlot(JointType::Head);
  if (head && !head->BoneIndices().empty()) headBone_ = head->BoneIndices().back();
}

int32_t LimbSolverB::SlotOfLimbType(int32_t limbType) {
  if (limbType < 1 || limbType > 5) return -1;
  return kSlotByType[static_cast<std::size_t>(limbType - 1)];
}

bool LimbSolverB::IsLimbEnabled(int32_t limbType) const {
  const int32_t slot = SlotOfLimbType(limbType);
  if (slot < 0) return false;
  const LimbSolveStateB* state = states_[static_cast<std::size_t>(slot)];
  return state != nullptr && state->OptionsEnabled();
}

void LimbSolverB::Update(const PoseHierarchy& pose, PoseHierarchy& work, LimbTargetsB& targets,
                         const LimbTargetsB* overrideTargets, bool applyOffsets, float dt) {
  // These targets predate the trunk solve in Run, which is why the arms can end up out of reach of
  // them.
  BuildTargets(pose, work, targets);
  Run(pose, work, targets, overrideTargets, true, applyOffsets, dt);
}

void LimbSolverB::BuildTargets(const PoseHierarchy& pose, const PoseHierarchy& work, LimbTargetsB& targets) {
  targets.Clear();
  for (std::size_t k = 0; k < states_.size(); ++k) {
    // A disabled state writes a zero position and identity here; a null one leaves the cleared
    // values.
    if (states_[k] != nullptr) states_[k]->ComputeTarget(pose, work, targets.Positions[k], targets.Rotations[k]);
  }
  if (!trunk_->IsMultiBone()) return;
  const Matrix4x4& end = work.GlobalRef(trunk_->EndBone());
  targets.TrunkEndPosition = end.GetPosition();
  targets.TrunkEndRotation = MatrixUtil::ExtractRotation(end);
}

CheckResult LimbSolverB::Run(const PoseHierarchy& pose, PoseHierarchy& work, LimbTargetsB& targets,
                             const LimbTargetsB* overrideTargets, bool runTrunk, bool applyOffsets, float dt) {
  // Read before the trunk or any limb moves, so ApplyHeadOffset gets the head's rotation from
  // before the solve.
  const Quaternion headStart = headBone_ != -1 ? work.GlobalRef(headBone_).rotation() : Quaternion::identity;
  // Bypass drops only the offsets and the trunk solve; the limbs are solved either way.
  if (!State.Bypass && applyOffsets) {
    ApplyOffsets(targets, work);
    if (runTrunk && trunk_->IsMultiBone()) {
      const VectorPairB& offset = State.Trunk()->EndOffset;
      trunk_->Solve(work, targets.TrunkEndPosition, targets.TrunkEndRotation, offset.First, offset.Second);
    }
  }
  for (std::size_t k = 0; k < states_.size(); ++k) {
    if (states_[k] != nullptr) states_[k]->BlendToTransform(targets.Positions[k], targets.Rotations[k]);
  }
  // Replaces the limb targets of all slots, including what BlendToTransform has just mixed in. The
  // trunk target was used above and is not replaced.
  if (overrideTargets != nullptr) {
    targets.Positions = overrideTargets->Positions;
    targets.Rotations = overrideTargets->Rotations;
  }
  for (const std::size_t k : {std::size_t{2}, std::size_t{3}}) {
    LimbSolveStateB* state = states_[k];
    if (state != nullptr) {
      state->SolveLimbTo(pose, work, &state->BendState(), dt, targets.Positions[k], targets.Rotations[k]);
    }
  }
  UpperBodyRefit(work, targets);
  // Solved after the re-fit, since a limb below a trunk bone that still turns would be carried off
  // its target.
  for (const std::size_t k : {std::size_t{0}, std::size_t{1}}) {
    LimbSolveStateB* state = states_[k];
    if (state != nullptr) {
      state->SolveLimbTo(pose, work, &state->BendState(), dt, targets.Positions[k], targets.Rotations[k]);
    }
  }
  ApplyHeadOffset(work, headStart);
  return CheckResult::Success();
}

const std::string& LimbSolverB::RefitKey(int32_t bone) {
  // Sized before any key is handed out, so references stay valid during one rebuild.
  std::string& key = refitKeys_.at(static_cast<std::size_t>(bone));
  if (key.empty()) key = std::string(solver_texts_b::kRefitBonePrefix) + std::to_string(bone);
  return key;
}

void LimbSolverB::UpperBodyRefit(PoseHierarchy& work, const LimbTargetsB& targets) {
  auto takesPart = [&](std::size_t k) { return states_[k] != nullptr && states_[k]->OptionsEnabled(); };
  const auto& chain = trunk_->Chain();
  // The arms hang from the trunk chain's last bone: without a chain there is nothing to re-fit.
  if (!trunk_->IsReady() || !State.UpperBodyRefit || chain.empty() || (!takesPart(2) && !takesPart(3))) return;

  // Squared to match sqrMagnitude: a tolerance of 0.01 gives 0.0001, so a miss of 0.02 (0.0004)
  // counts as drift.
  const float limit = State.Tolerance * State.Tolerance;
  auto drifted = [&](std::size_t k) {
    return takesPart(k) &&
           (work.GlobalRef(states_[k]->TargetEndBone()).GetPosition() - targets.Positions[k]).sqrMagnitude() > limit;
  };
  const int32_t root = trunk_->RootBone();
  if (!drifted(2) && !drifted(3)) {
    if (root != -1) work.UpdateGlobalsFrom(root);
    return;
  }

  // The rotations are matched to refitBones_ by index further down, so the order of bones here and
  // the order of their records belong together.
  refitBones_.clear();
  boneTable_.Clear();
  if (refitKeys_.size() < static_cast<std::size_t>(work.BoneCount())) {
    refitKeys_.resize(static_cast<std::size_t>(work.BoneCount()));
  }
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const int32_t b = chain[i];
    refitBones_.push_back(b);
    std::optional<std::string> parent;
    // The first chain bone gets no parent and so becomes the root of the tree.
    if (i > 0) parent = RefitKey(chain[i - 1]);
    boneTable_.AddRecord(RefitKey(b), parent, work.GlobalRef(b));
  }
  const std::string& lastChain = RefitKey(chain.back());
  for (const std::size_t k : {std::size_t{2}, std::size_t{3}}) {
    if (!takesPart(k)) continue;
    const int32_t r = states_[k]->TargetRootBone();
    const int32_t e = states_[k]->TargetEndBone();
    refitBones_.push_back(r);
    refitBones_.push_back(e);
    // Each arm enters as one link from root to end under the last chain bone; its middle joint is
    // left out.
    boneTable_.AddRecord(RefitKey(r), lastChain, work.GlobalRef(r));
    boneTable_.AddRecord(RefitKey(e), RefitKey(r), work.GlobalRef(e));
    boneTable_.AddRecordWithChild(std::string(k == 2 ? solver_texts_b::kRefitEffectorA : solver_texts_b::kRefitEffectorB),
                                  RefitKey(e), targets.Positions[k], targets.Rotations[k]);
  }
  if (takesPart(2) && takesPart(3)) {
    const int32_t rA = states_[2]->TargetRootBone();
    const int32_t rB = states_[3]->TargetRootBone();
    // Passes the present distance between the two arm roots along with the pair.
    boneTable_.AddGroup(std::string(solver_texts_b::kRefitShoulderGroup), RefitKey(rA), RefitKey(rB),
                        (work.GlobalRef(rA).GetPosition() - work.GlobalRef(rB).GetPosition()).magnitude());
  }
  boneTable_.UpdateTree();
  // Counts actual re-fits; the early returns above leave it alone.
  ++refitCount_;
  refitRotations_ = boneTable_.CreateEntry();
  // Each correction turns its bone in the bone's own frame, after its current local transform.
  for (std::size_t i = 0; i < refitBones_.size() && i < refitRotations_.size(); ++i) {
    const int32_t b = refitBones_[i];
    work.SetLocalMatrix(b, work.LocalRef(b) * Matrix4x4::Rotate(refitRotations_[i]));
  }
  // Brings the globals in line with the new locals, because the limb solves that follow read their
  // root and parent bones from them.
  if (root != -1) work.UpdateGlobalsFrom(root);
}

LimbTargetsB LimbSolverB::ReadTargetsFromPose(const PoseHierarchy& pose) const {
  LimbTargetsB targets;
  for (std::size_t k = 0; k < kSlotTypes.size(); ++k) {
    const auto slot = rig_.GetJointSlot(kSlotTypes[k]);
    if (!slot) continue;
    const auto bones = slot->BoneIndices();
    // Kind3Position is an index into the slot's bone list, not a bone number. A slot without a
    // valid one keeps the default target.
    const int32_t end = slot->Kind3Position();
    if (end < 0 || static_cast<std::size_t>(end) >= bones.size()) continue;
    const Matrix4x4& m = pose.GlobalRef(bones[static_cast<std::size_t>(end)]);
    targets.Positions[k] = m.GetPosition();
    targets.Rotations[k] = m.rotation();
  }
  if (trunk_->IsMultiBone()) {
    const Matrix4x4& m = pose.GlobalRef(trunk_->EndBone());
    targets.TrunkEndPosition = m.GetPosition();
    targets.TrunkEndRotation = MatrixUtil::ExtractRotation(m);
  }
  return targets;
}

}  // namespace appweave
