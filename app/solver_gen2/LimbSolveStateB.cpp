// LimbSolveStateB: set-up against the two profiles (lengths, heights, widths, the reach curve),
// reset and the small queries.
#include "app/solver_gen2/LimbSolveStateB.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "app/solver_gen2/SolverTextsB.h"

namespace appweave {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Below this a source rest length or pelvis height counts as zero: dividing by it would blow the
// frame's targets up.
constexpr float kDegenerate = 1e-5f;

Vector3 RestPosition(const PoseHierarchy& rest, int32_t bone) { return rest.GlobalRef(bone).GetPosition(); }

}  // namespace

LimbSolveStateB::LimbSolveStateB(int32_t limbType) : limbType_(limbType) {}

// The range test comes before the cast and the index, so a bad position, -1 included, ends in an
// IndexError that names it. Init and Bind test the slot's positions for -1 first, so a slot that
// merely lacks an entry takes their quiet exits instead.
int32_t LimbSolveStateB::SlotBone(const JointSlot& slot, int32_t position) {
  const auto bones = slot.BoneIndices();
  if (position < 0 || static_cast<std::size_t>(position) >= bones.size()) {
    throw IndexError("LimbSolveStateB: slot position " + std::to_string(position) + " outside its " +
                     std::to_string(bones.size()) + " bones");
  }
  return bones[static_cast<std::size_t>(position)];
}

// The message is the prefix, the limb type's number and text, joined in that order. Without a list
// nothing is built, so callers need not test issues themselves.
void LimbSolveStateB::AddIssue(std::vector<RigValidationIssueB>* issues, int32_t code, std::string_view text) const {
  if (issues == nullptr) return;
  std::string message(solver_texts_b::kLimbPrefix);
  message += std::to_string(limbType_);
  message += text;
  issues->emplace_back(code, nullptr, std::move(message));
}

// ready_ drops first and rises again only on the last path, so each early return leaves the state
// inactive. Those returns also skip the measurements and Reset, so values of an earlier set-up can
// remain; read them only while Ready() holds.
bool LimbSolveStateB::Init(const RigProfileTablesB& source, const RigProfilePlainB& target,
                           std::vector<RigValidationIssueB>* issues) {
  ready_ = false;
  targetOnly_ = false;
  sourceProfile_ = &source;
  targetProfile_ = &target;
  sourceSlot_ = source.GetJointSlot(limbType_);
  targetSlot_ = target.GetJointSlot(limbType_);
  setupDone_ = false;

  const auto targetBones = targetSlot_->BoneIndices();
  if (targetBones.size() < 2 || targetSlot_->Kind2Position() == -1 || targetSlot_->Kind3Position() == -1) {
    setupDone_ = true;
    return true;
  }
  targetRootBone_ = SlotBone(*targetSlot_, targetSlot_->Kind2Position());
  targetEndBone_ = SlotBone(*targetSlot_, targetSlot_->Kind3Position());
  // The chain solve also reads the source bone after the chain start (the knee or elbow).
  const auto sourceCount = static_cast<int32_t>(sourceSlot_->BoneIndices().size());
  const int32_t sourceStart = sourceSlot_->Kind2Position();
  const int32_t sourceEnd = sourceSlot_->Kind3Position();
  // The bone after the start must exist too: with three bones, a start at position 2 gives 2 + 1
  // >= 3 and is rejected. Passing this test also means that the two SlotBone calls below cannot
  // throw.
  if (sourceStart < 0 || sourceEnd < 0 || sourceStart + 1 >= sourceCount || sourceEnd >= sourceCount) {
    AddIssue(issues, rig_issue_codes_b::kSourceChainMissing, solver_texts_b::kSourceChainMissing);
    setupDone_ = true;
    return true;
  }
  sourceRootBone_ = SlotBone(*sourceSlot_, sourceStart);
  sourceEndBone_ = SlotBone(*sourceSlot_, sourceEnd);

  const auto trunk = target.GetJointSlot(JointType::Trunk)->BoneIndices();
  // Unlike the other early exits, this one leaves setupDone_ false.
  if (trunk.empty()) return false;

  if (limbType_ == 1 || limbType_ == 2) {
    defaultAxis_ = Vector3::down;
  } else if (limbType_ == 4) {
    defaultAxis_ = Vector3::left;
  } else if (limbType_ == 5) {
    defaultAxis_ = Vector3::right;
  }

  const PoseHierarchy& sourceRest = *source.RestPose();
  const PoseHierarchy& targetRest = *target.RestPose();
  // Arms are measured against the trunk's last bone (the chest), everything else its first.
  trunkReferenceBone_ = (limbType_ == 4 || limbType_ == 5) ? trunk.back() : trunk.front();
  // A current rotation of the reference bone times this inverse is its turn away from the rest
  // pose.
  trunkReferenceRestInverse_ = Quaternion::Inverse(targetRest.GlobalRef(trunkReferenceBone_).rotation());

  if (IsLeg()) {
    // GetTipBone falls back to targetEndBone_, so that must be set before this call. m13 is the y
    // translation of the global matrix, hence the height.
    const int32_t tip = GetTipBone();
    if (tip != -1) tipRestHeight_ = targetRest.GlobalRef(tip).m13;
  }

  const Vector3 sRoot = RestPosition(sourceRest, sourceRootBone_);
  const Vector3 tRoot = RestPosition(targetRest, targetRootBone_);
  // Straight distance from chain start to chain end, not the sum of the bones: a limb bent at rest
  // measures shorter. The target length is held to at least 0.001 because the reach curve divides
  // by it; the source length is tested further down instead.
  sourceLength_ = (RestPosition(sourceRest, sourceEndBone_) - sRoot).magnitude();
  targetLength_ = std::fmax((RestPosition(targetRest, targetEndBone_) - tRoot).magnitude(), 0.001f);

  const Vector3 sP = RestPosition(sourceRest, source.PelvisIndex());
  const Vector3 tP = RestPosition(targetRest, target.PelvisIndex());
  sourceRootHeight_ = sP.y;
  targetRootHeight_ = tP.y;
  if (std::fabs(sP.y) > kDegenerate) {
    heightRatio_ = tP.y / sP.y;
  } else {
    heightRatio_ = 1.0f;
    AddIssue(issues, rig_issue_codes_b::kZeroSourceHeight, solver_texts_b::kZeroSourceHeight);
  }
  sourceRootFlat_ = Vector3(sP.x, 0.0f, sP.z);
  targetRootFlat_ = Vector3(tP.x, 0.0f, tP.z);
  // Twice the root's sideways distance from the pelvis: a root at x = 0.1 with the pelvis at x = 0
  // gives a width of 0.2.
  sourceWidth_ = std::fabs(2.0f * (sRoot.x - sP.x));
  targetWidth_ = std::fabs(2.0f * (tRoot.x - tP.x));

  // The lateral reach curve maps the source limb's sideways reach (a fraction of its length) to
  // the target's: through (0, 0), the two rigs' rest widths and (1, 1), with smooth tangents.
  reachCurve_ = engine::AnimationCurve();
  reachCurve_.AddKey(0.0f, 0.0f);
  // Written as a negated comparison so that a NaN length counts as collapsed too.
  const bool sourceCollapsed = !(sourceLength_ > kDegenerate);
  if (!sourceCollapsed) {
    // A target wider than its limb is long would put the middle key above 1. Width 0.6 over length
    // 0.5 gives 1.2, halved to 0.6; the source ratio is halved with it, so the key stays on the
    // same line through (0, 0).
    const float scale = targetWidth_ > targetLength_ ? 0.5f : 1.0f;
    reachCurve_.AddKey(scale * sourceWidth_ / sourceLength_, scale * targetWidth_ / targetLength_);
  }
  reachCurve_.AddKey(1.0f, 1.0f);

  Reset();
  setupDone_ = true;
  if (sourceCollapsed) {
    AddIssue(issues, rig_issue_codes_b::kZeroSourceLimb, solver_texts_b::kZeroSourceLimb);
    return true;
  }
  ready_ = true;
  return true;
}

void LimbSolveStateB::Bind(const RigProfilePlainB& target) {
  ready_ = false;
  targetOnly_ = true;
  targetProfile_ = &target;
  targetSlot_ = target.GetJointSlot(limbType_);
  setupDone_ = false;
  // Without a pelvis the set-up stays undone, whereas an unusable chain below counts as done but
  // not ready.
  if (target.PelvisIndex() == -1) return;
  const auto bones = targetSlot_->BoneIndices();
  if (bones.size() >= 2 && targetSlot_->Kind2Position() != -1 && targetSlot_->Kind3Position() != -1) {
    targetRootBone_ = SlotBone(*targetSlot_, targetSlot_->Kind2Position());
    targetEndBone_ = SlotBone(*targetSlot_, targetSlot_->Kind3Position());
    Reset();
    ready_ = true;
  }
  setupDone_ = true;
}

void LimbSolveStateB::SetGuidePoints(std::span<const Vector3> points) {
  // Built aside first: points may view the current list.
  std::vector<Vector3> replaced(points.begin(), points.end());
  guidePoints_ = std::move(replaced);
}

void LimbSolveStateB::Reset() {
  wasInContact_ = false;
  holding_ = false;
  smoothedPosition_ = smoothedVelocity_ = heldPosition_ = previousInput_ = Vector3::zero;
  offset_ = offsetVelocity_ = Vector3::zero;
  lastDirection_ = Vector3::zero;
  bendState_.Clear();
  legBendState_.Clear();
  floorLevel_ = 0.0f;
  floorTracking_ = false;
  // Set here rather than by the field's initializer, which is false, so it is each reset that
  // announces a first frame.
  firstFrame_ = true;
  floorLift_ = 0.0f;
}

int32_t LimbSolveStateB::FootEnd() const {
  if (targetProfile_ == nullptr) return -1;
  if (limbType_ == 1) return targetProfile_->FootEndIndexA();
  if (limbType_ == 2) return targetProfile_->FootEndIndexB();
  return -1;
}

// Before Init or Bind has found a chain, a leg gets the initial targetEndBone_, 0, rather than -1.
int32_t LimbSolveStateB::GetTipBone() const {
  if (!IsLeg()) return -1;
  const int32_t tip = FootEnd();
  return tip == -1 ? targetEndBone_ : tip;
}

// True for type 2 alone; type 1 gives false even when its own foot end exists.
bool LimbSolveStateB::HasSecondLegTip() const { return limbType_ == 2 && FootEnd() != -1; }

}  // namespace appweave
