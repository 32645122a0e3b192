/*
 * Brings the arms and legs of a working pose to their targets. SolveLimbStates and CaptureTargets
 * each produce a target set; Solve applies offsets and the trunk curve, blends or overrides the
 * targets, solves the arms, lets the trunk reach for arms that still miss, solves the legs and
 * finishes with the head. Legs sit in slots 0 and 1, arms in 2 and 3, and a null state skips its
 * slot. The working pose is changed in place, so each step builds on the ones before it. Bind
 * looks up the head bone that Solve uses.
 */
#include "app/solver_gen1/LimbSolverA.h"

#include "app/foundation/MatrixUtil.h"
#include "app/pose/ProfileRestPose.h"
#include "app/solver_gen1/Gen1Texts.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// The limb type of each slot; SlotOfLimb is the inverse mapping and must change together with it.
constexpr std::array<int32_t, 4> kSlotTypes = {1, 2, 4, 5};

}  // namespace

LimbSolverA::LimbSolverA(RigProfilePlain& rig, RootAlignerA* subSolver, ChainCurveSolverA* trunkSolver,
                         std::array<LimbSolveStateA*, 4> states)
    : rig_(rig),
      rest_(ProfileRestPose(rig)),
      subSolver_(subSolver),
      trunkSolver_(trunkSolver),
      limbs_(states),
      poseTable_(10, State.ReachTolerance) {}

void LimbSolverA::Bind() {
  // Reset first, so that binding to a rig without head bones leaves -1 and Solve falls back to an
  // identity rotation.
  headBone_ = -1;
  const auto head = rig_.GetJointSlot(JointType::Head);
  if (head && !head->BoneIndices().empty()) headBone_ = head->BoneIndices().back();
}

int32_t LimbSolverA::SlotOfLimb(int32_t limbType) {
  switch (limbType) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
  }
}

bool LimbSolverA::IsLimbEnabled(int32_t limbType) const {
  const int32_t slot = SlotOfLimb(limbType);
  if (slot < 0) return false;
  const LimbSolveStateA* state = limbs_[static_cast<size_t>(slot)];
  return state != nullptr && state->IsEnabled();
}

// Slots without a state keep the set's initial values. The trunk end is read from the working pose
// as it stands at this call.
LimbTargetSet LimbSolverA::SolveLimbStates(const PoseHierarchy& input, const PoseHierarchy& working, float) {
  LimbTargetSet targets;
  for (size_t slot = 0; slot < 4; ++slot) {
    if (limbs_[slot] != nullptr) limbs_[slot]->SolveStep(input, working, targets.Positions[slot], targets.Rotations[slot]);
  }
  if (trunkSolver_->IsActive()) {
    const Matrix4x4& m = working.GlobalRef(trunkSolver_->EndBone());
    targets.TrunkEndPosition = m.GetPosition();
    targets.TrunkEndRotation = MatrixUtil::ExtractRotation(m);
  }
  return targets;
}

CheckResult LimbSolverA::Solve(const PoseHierarchy& input, PoseHierarchy& working, LimbTargetSet& targets,
                               const LimbTargetSet* overrides, bool trunkSolve, float dt, bool offsets) {
  // Read before the trunk solve and the reach can turn the head, because ApplyHeadOffset needs the
  // earlier rotation at the end.
  const Quaternion headBefore = headBone_ != -1 ? working.GlobalRef(headBone_).rotation() : Quaternion::identity;
  // The trunk curve is solved only inside this branch, so trunkSolve has no effect when offsets
  // are skipped.
  if (!State.SkipOffsets && offsets) {
    ApplyOffsetSteps(targets, working);
    if (trunkSolve && trunkSolver_->IsActive()) {
      trunkSolver_->Solve(working, targets.TrunkEndPosition, targets.TrunkEndRotation,
                          State.TrunkOffsets->EndOffset.First, State.TrunkOffsets->EndOffset.Second);
    }
  }
  for (size_t slot = 0; slot < 4; ++slot) {
    if (limbs_[slot] != nullptr) limbs_[slot]->BlendToTransform(targets.Positions[slot], targets.Rotations[slot]);
  }
  // Overrides win over offsets and blending, but replace only the four limb targets; the trunk end
  // has already been used above. The caller's set is changed too.
  if (overrides != nullptr) {
    targets.Positions = overrides->Positions;
    targets.Rotations = overrides->Rotations;
  }
  // Arms go before the reach, because it measures how far their solved end bones are from the
  // targets.
  for (const size_t slot : {size_t{2}, size_t{3}}) {
    if (limbs_[slot] != nullptr) {
      limbs_[slot]->SolveWithOwnState(input, working, dt, targets.Positions[slot], targets.Rotations[slot]);
    }
  }
  // The reach needs an active trunk chain (two bones at least) to hang the shoulders on.
  if (trunkSolver_->IsActive() && State.UpperBodyReach && (IsLimbEnabled(4) || IsLimbEnabled(5))) {
    UpperBodyReach(working, targets);
    // The reach writes local matrices only; without this, later steps would read old globals for
    // the trunk and what hangs on it.
    working.UpdateGlobalsFrom(trunkSolver_->BaseBone());
  }
  for (const size_t slot : {size_t{0}, size_t{1}}) {
    if (limbs_[slot] != nullptr) {
      limbs_[slot]->SolveWithOwnState(input, working, dt, targets.Positions[slot], targets.Rotations[slot]);
    }
  }
  ApplyHeadOffset(working, headBefore);
  return CheckResult::Success();
}

const std::string& LimbSolverA::RecordName(int32_t bone) {
  // The cache is sized before a rebuild names any bone, so references stay valid during it.
  std::string& name = recordNames_.at(static_cast<size_t>(bone));
  if (name.empty()) name = std::string(gen1_texts::kReachRecordPrefix) + std::to_string(bone);
  return name;
}

void LimbSolverA::UpperBodyReach(PoseHierarchy& working, const LimbTargetSet& targets) {
  // Distances are compared squared, which saves a root: a tolerance of 0.02 gives 0.0004.
  const float t2 = State.ReachTolerance * State.ReachTolerance;
  auto misses = [&](size_t slot) {
    const LimbSolveStateA* state = limbs_[slot];
    return state != nullptr && state->IsEnabled() &&
           (working.GlobalRef(state->TargetEndBone).GetPosition() - targets.Positions[slot]).sqrMagnitude() > t2;
  };
  // One missing arm is enough, and then both enabled arms enter the table, so the arm that already
  // fits has its target represented as well.
  if (!misses(2) && !misses(3)) return;

  // The loop at the end pairs tableBones_ with the corrections by index, so the order in which
  // bones are pushed matters.
  tableBones_.clear();
  poseTable_.Clear();
  // The cache only grows, so names built once serve later solves.
  if (recordNames_.size() < static_cast<size_t>(working.BoneCount())) {
    recordNames_.resize(static_cast<size_t>(working.BoneCount()));
  }
  const auto& trunk = trunkSolver_->Bones();
  for (size_t i = 0; i < trunk.size(); ++i) {
    const int32_t b = trunk[i];
    tableBones_.push_back(b);
    std::optional<std::string> parent;
    if (i > 0) parent = RecordName(trunk[i - 1]);
    poseTable_.AddRecord(RecordName(b), parent, working.GlobalRef(b));
  }
  const std::string lastTrunk = RecordName(trunk.back());
  for (const size_t slot : {size_t{2}, size_t{3}}) {
    const LimbSolveStateA* state = limbs_[slot];
    if (state == nullptr || !state->IsEnabled()) continue;
    const int32_t s = state->TargetUpperBone;
    const int32_t e = state->TargetEndBone;
    tableBones_.push_back(s);
    tableBones_.push_back(e);
    poseTable_.AddRecord(RecordName(s), lastTrunk, working.GlobalRef(s));
    poseTable_.AddRecord(RecordName(e), RecordName(s), working.GlobalRef(e));
    poseTable_.AddRecordWithChild(std::string(slot == 2 ? gen1_texts::kReachTargetA : gen1_texts::kReachTargetB),
                                  RecordName(e), targets.Positions[slot], targets.Rotations[slot]);
  }
  // The current shoulder distance becomes the constraint's length; the link needs a shoulder
  // record from each arm, hence both must be enabled.
  if (IsLimbEnabled(4) && IsLimbEnabled(5)) {
    const int32_t sA = limbs_[2]->TargetUpperBone;
    const int32_t sB = limbs_[3]->TargetUpperBone;
    poseTable_.AddDistanceConstraint(
        std::string(gen1_texts::kReachShoulderLink), RecordName(sA), RecordName(sB),
        (working.GlobalRef(sA).GetPosition() - working.GlobalRef(sB).GetPosition()).magnitude());
  }
  poseTable_.UpdateTree(std::nullopt);
  tableRotations_ = poseTable_.RotationCorrections();
  // Each correction acts in its bone's own frame; the caller recomputes the trunk subtree.
  for (size_t i = 0; i < tableBones_.size() && i < tableRotations_.size(); ++i) {
    const int32_t b = tableBones_[i];
    working.SetLocalMatrix(b, working.LocalRef(b) * Matrix4x4::Rotate(tableRotations_[i]));
  }
}

// Takes the limb targets from the rig's joint slots instead of the limb states, so disabled or
// null states make no difference. Slots without bones keep the set's initial values.
LimbTargetSet LimbSolverA::CaptureTargets(const PoseHierarchy& pose) const {
  LimbTargetSet targets;
  for (size_t slot = 0; slot < 4; ++slot) {
    const auto s = rig_.GetJointSlot(kSlotTypes[slot]);
    if (!s || s->BoneIndices().empty()) continue;
    const Matrix4x4& m = pose.GlobalRef(s->BoneIndices()[static_cast<size_t>(s->ChainEndIndex())]);
    targets.Positions[slot] = m.GetPosition();
    targets.Rotations[slot] = m.rotation();
  }
  if (trunkSolver_->IsActive()) {
    const Matrix4x4& m = pose.GlobalRef(trunkSolver_->EndBone());
    targets.TrunkEndPosition = m.GetPosition();
    targets.TrunkEndRotation = MatrixUtil::ExtractRotation(m);
  }
  return targets;
}

}  // namespace appweave
