/*
 * Finds, for both arms, the point the target rig's arm end should reach, from the source pose and
 * the target's working pose. The constructor measures both rigs and builds a trunk-and-head shape
 * for each; Run refreshes the shapes, solves each arm against them and smooths the correction to
 * the solved point. Filter state carries over from one Run to the next until Clear, and GetTarget
 * returns the latest Run's point. CanRun tells beforehand whether a target rig has the bones and
 * lengths this needs.
 */
#include "app/solver_gen1/ChainStageA.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/pose/ProfileRestPose.h"
#include "app/pose/SpringMath.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

constexpr std::array<int32_t, 2> kArms = {4, 5};
// Paired with kArms by index: joint type 4 goes with 9 and 5 with 14. The same index selects the
// entry of sides_ and the other per-arm arrays.
constexpr std::array<int32_t, 2> kPartners = {9, 14};

Vector3 PositionOf(const PoseHierarchy& pose, int32_t bone) { return pose.GlobalRef(bone).GetPosition(); }

// Arc length of chain positions [from, to) each measured to its predecessor.
float ArcLength(const PoseHierarchy& rest, const std::vector<int32_t>& chain, size_t from, size_t to) {
  float sum = 0.0f;
  // Reads the predecessor of the first position, so from must be at least 1.
  for (size_t i = from; i < to; ++i) sum += (PositionOf(rest, chain[i]) - PositionOf(rest, chain[i - 1])).magnitude();
  return sum;
}

}  // namespace

size_t ChainStageA::Side(int32_t limbType) {
  if (limbType == 4) return 0;
  if (limbType == 5) return 1;
  throw IndexError("ChainStageA: no arm side for joint type " + std::to_string(limbType));
}

// Trunk bones come first, so the trunk's bone count is also the index of the first head bone;
// CanRun and BuildChainShape rely on this order.
std::vector<int32_t> ChainStageA::TrunkAndHead(const RigProfileBase& profile) {
  std::vector<int32_t> chain;
  for (const int32_t type : {3, 6}) {
    const auto bones = profile.GetJointSlot(type)->BoneIndices();
    chain.insert(chain.end(), bones.begin(), bones.end());
  }
  return chain;
}

bool ChainStageA::CanRun(const RigProfileBase& target) {
  for (const int32_t type : kArms) {
    const auto slot = target.GetJointSlot(type);
    // Start and end must be two different, valid positions in the slot, since the constructor
    // indexes with them unchecked.
    if (slot->ChainStartIndex() < 0 || slot->ChainStartIndex() >= slot->ChainEndIndex() ||
        slot->ChainEndIndex() >= static_cast<int32_t>(slot->BoneIndices().size())) {
      return false;
    }
  }
  const auto trunk = target.GetJointSlot(3)->BoneIndices();
  const auto head = target.GetJointSlot(6)->BoneIndices();
  if (trunk.size() < 2 || trunk.front() == trunk.back() || head.empty()) return false;
  const std::vector<int32_t> chain = TrunkAndHead(target);
  const PoseHierarchy& rest = ProfileRestPose(target);
  // With 5 trunk and 3 head bones the ranges are [1, 5) and [5, 8). The second includes the step
  // from the last trunk bone to the first head bone, so a single head bone can still have length.
  return ArcLength(rest, chain, 1, trunk.size()) > 0.0f && ArcLength(rest, chain, trunk.size(), chain.size()) > 0.0f;
}

std::shared_ptr<IChainPassData> ChainStageA::BuildChainShape(const RigProfileBase& profile,
                                                             const std::vector<int32_t>& bones, int32_t endA,
                                                             int32_t endB) const {
  const PoseHierarchy& rest = ProfileRestPose(profile);
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  for (const int32_t b : bones) {
    positions.push_back(PositionOf(rest, b));
    rotations.push_back(rest.GlobalRef(b).rotation());
  }
  const auto trunkCount = static_cast<int32_t>(profile.GetJointSlot(3)->BoneIndices().size());
  // trunkCount - 1 is the last trunk bone's index in the joined list, 4 for five trunk bones. The
  // last argument is the rest-pose vector from one arm end to the other.
  return kinematics_.BuildChainPass(positions, rotations, trunkCount - 1, 0,
                                    PositionOf(rest, endB) - PositionOf(rest, endA));
}

ChainStageA::ChainStageA(const RigProfileBase& source, const RigProfileBase& target, const ProfileCurveSet& curves,
                         const ProfileCurveSet& alternate, const Options& options,
                         const IStageKinematics& kinematics)
    : kinematics_(kinematics), trackSpeed_(options.trackSpeed) {
  sourceChainBones_ = TrunkAndHead(source);
  targetChainBones_ = TrunkAndHead(target);
  sourcePositions_.resize(sourceChainBones_.size());
  sourceRotations_.resize(sourceChainBones_.size());
  targetPositions_.resize(targetChainBones_.size());
  targetRotations_.resize(targetChainBones_.size());
  for (size_t i = 0; i < 2; ++i) {
    const int32_t t = kArms[i];
    ChainSideA& s = sides_[i];
    const auto ss = source.GetJointSlot(t);
    const auto ts = target.GetJointSlot(t);
    s.sourceUpper = ss->BoneIndices()[static_cast<size_t>(ss->ChainStartIndex())];
    s.sourceEnd = ss->BoneIndices()[static_cast<size_t>(ss->ChainEndIndex())];
    s.targetUpper = ts->BoneIndices()[static_cast<size_t>(ts->ChainStartIndex())];
    s.targetEnd = ts->BoneIndices()[static_cast<size_t>(ts->ChainEndIndex())];
    s.sourceLength = SpringStageA::BoneDistance(source, s.sourceUpper, s.sourceEnd);
    s.targetLength = SpringStageA::BoneDistance(target, s.targetUpper, s.targetEnd);
    s.sourceParentLink.Init(source, t, kPartners[i]);
    s.targetParentLink.Init(target, t, kPartners[i]);
    s.sourceRadius = 0.37f * s.sourceLength;
    s.targetRadius = options.radiusFactor * s.targetLength;
  }
  // Follows the loop because the shapes need the arm ends found there.
  const auto sourceShape = BuildChainShape(source, sourceChainBones_, sides_[0].sourceEnd, sides_[1].sourceEnd);
  const auto targetShape = BuildChainShape(target, targetChainBones_, sides_[0].targetEnd, sides_[1].targetEnd);
  // The source side's curves are converted from the alternate set for the source shape's pair,
  // while the target side takes its curves directly.
  limbRecord_.source = ScaledValueRef{sourceShape, kinematics_.CopyKeys(alternate, options.presetPair, sourceShape->Pair())};
  limbRecord_.target = ScaledValueRef{targetShape, curves};
  limbRecord_.blend = options.blend;
}

void ChainStageA::Clear() {
  // Makes the next Run seed the blend weights, the correction and the previous positions from its
  // own values, so those need no reset here. The levels below are not seeded by Run and must be
  // zeroed.
  hasRun_ = false;
  fastFlags_ = {false, false};
  fastLevel_ = {0.0f, 0.0f};
  speedLevel_ = {0.0f, 0.0f};
}

Vector3 ChainStageA::GetTarget(int32_t limbType) const { return results_[Side(limbType)].finalPoint; }

void ChainStageA::Run(const PoseHierarchy& pose, const PoseHierarchy& work, const SpringStageA* spring, float dt) {
  for (size_t k = 0; k < sourceChainBones_.size(); ++k) {
    const auto& m = pose.GlobalRef(sourceChainBones_[k]);
    sourcePositions_[k] = m.GetPosition();
    sourceRotations_[k] = m.rotation();
  }
  // Both shapes must hold the current pose before the loop, as the two arms are solved against the
  // same pair.
  kinematics_.ApplyRotations(*limbRecord_.source.shape, sourcePositions_, sourceRotations_);
  for (size_t k = 0; k < targetChainBones_.size(); ++k) {
    const auto& m = work.GlobalRef(targetChainBones_[k]);
    targetPositions_[k] = m.GetPosition();
    targetRotations_[k] = m.rotation();
  }
  kinematics_.ApplyRotations(*limbRecord_.target.shape, targetPositions_, targetRotations_);

  // The first Run and one without elapsed time have no usable speed, so the filters jump to the
  // current values instead of dividing by zero.
  const bool smooth = hasRun_ && dt > 0.0f;
  for (size_t i = 0; i < 2; ++i) {
    const ChainSideA& s = sides_[i];
    const int32_t t = kArms[i];
    const Vector3 E = PositionOf(pose, s.sourceEnd);
    const Vector3 U = PositionOf(pose, s.sourceUpper);
    // Arm lengths per second; a zero arm counts as a unit arm.
    const float armLength = s.sourceLength > 1e-6f ? s.sourceLength : 1.0f;
    if (trackSpeed_) {
      // Measured from the upper joint, so moving the whole body doesn't count as a fast arm.
      const Vector3 d = E - U;
      if (smooth) {
        const float v = (d - lastArmVector_[i]).magnitude() / (armLength * dt);
        // Two thresholds stop flicker: a 0.5 arm whose vector changes by 0.02 in 0.02 s moves at 2
        // lengths per second and sets the flag, which then holds until the speed falls below 1.1.
        fastFlags_[i] = v > 1.7f || (fastFlags_[i] && v >= 1.1f);
        const float f = fastFlags_[i] ? 1.0f : 0.0f;
        // Rises faster than it falls. At dt = 0.02 a rise closes about 18% of the gap, a fall
        // about 6%.
        const float tau = f > fastLevel_[i] ? 0.1f : 0.3f;
        fastLevel_[i] += (1.0f - std::exp(-dt / tau)) * (f - fastLevel_[i]);
      }
      lastArmVector_[i] = d;
    }
    const Vector3 D1 = s.sourceParentLink.AimDirection(pose);
    const Vector3 D2 = s.targetParentLink.AimDirection(work);
    ChainSolveInputA input;
    input.sourceUpper = U;
    input.targetUpper = PositionOf(work, s.targetUpper);
    input.sourceLength = s.sourceLength;
    input.targetLength = s.targetLength;
    input.fastLevel = fastLevel_[i];
    // Without a spring stage the spring fields keep the initial values of ChainSolveInputA.
    if (spring != nullptr) {
      input.springTarget = spring->GetTarget(t);
      input.springWeight = spring->GetWeight(t);
      input.springUpperLength = spring->GetUpperLength(t);
      input.springLowerLength = spring->GetLowerLength(t);
    }
    // Three tenths of the radius along the aim direction: a source arm of 0.5 has radius 0.185 and
    // offset 0.0555.
    input.sourceOffset = D1 * (s.sourceRadius * 0.3f);
    input.targetOffset = D2 * (s.targetRadius * 0.3f);

    const ChainPassResultA R = kinematics_.SolveChains(limbRecord_, E, input);
    const Vector3 Q = R.resultPoint;
    const Vector2 w = kinematics_.WeightedPow(R, R.scalar);
    if (smooth) {
      SpringMath::DampFloat(blendWeights_[i].x, blendVelocities_[i].x, w.x, 0.15f, dt);
      SpringMath::DampFloat(blendWeights_[i].y, blendVelocities_[i].y, w.y, 0.15f, dt);
    } else {
      blendWeights_[i] = w;
      blendVelocities_[i] = Vector2(0.0f, 0.0f);
    }
    // Clamped only where used, so the damping continues from its own unclamped value.
    const Vector3 P = kinematics_.LerpPoint(
        R, Q, Vector2(engine::Mathf::Clamp01(blendWeights_[i].x), engine::Mathf::Clamp01(blendWeights_[i].y)));
    // Only this correction is rate-limited below; the solved point Q itself passes through without
    // delay.
    const Vector3 delta = P - Q;
    if (smooth) {
      const float wristSpeed = (E - lastWrist_[i]).magnitude() / (armLength * dt);
      // exp2 makes 0.1 s a half-life: after that time half the gap to the current wrist speed is
      // closed.
      speedLevel_[i] += (1.0f - std::exp2(-dt / 0.1f)) * (wristSpeed - speedLevel_[i]);
      // The larger speed lifts the limit at once on a sudden start and lets it fade after a stop.
      // At speed 2, target length 0.6 and dt 0.02 the step is 3.75 * 0.012 = 0.045; a still wrist
      // allows 0.009, so a leftover correction still settles.
      const float maxStep = (std::fmax(speedLevel_[i], wristSpeed) * 1.5f + 0.75f) * s.targetLength * dt;
      Vector3 c = delta - followDelta_[i];
      const float length = c.magnitude();
      // Shortens the step but keeps its direction.
      if (length > maxStep) c = c * (maxStep / length);
      followDelta_[i] = followDelta_[i] + c;
    } else {
      followDelta_[i] = delta;
    }
    // Stored after the speed was taken from the old value, and also when not smoothing, which
    // seeds the next Run.
    lastWrist_[i] = E;
    ChainArmResultA& out = results_[i];
    out.targetEnd = PositionOf(work, s.targetEnd);
    out.sourceEnd = E;
    out.input = input;
    out.firstPoint = R.firstPoint;
    out.resultPoint = Q;
    out.pair = R.pair;
    out.scalar = R.scalar;
    out.pass = R;
    out.finalPoint = Q + followDelta_[i];
    out.sourceParentOffset = D1;
    out.targetParentOffset = D2;
  }
  hasRun_ = true;
}

}  // namespace appweave
