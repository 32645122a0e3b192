/*
 * Predicts where each target wrist should go from how the source hand sits relative to the two
 * legs, with a weight for how far that prediction counts. The constructor resolves bones and
 * rest-pose lengths once; Run then blends the two legs' responses for each arm and stores targets
 * and smoothed weights, which SolveLimb and the getters read. Run therefore has to come before
 * SolveLimb in a frame, and CanRun has to accept the target rig before construction, since the
 * constructor indexes chain starts and ends directly. hasRun_ tells Run whether the previous
 * frame's distances and weights can be used.
 */
#include "app/solver_gen1/SpringStageA.h"

#include <cmath>
#include <string>

#include "app/foundation/Errors.h"
#include "app/pose/ProfileRestPose.h"
#include "app/pose/SpringMath.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Entry i of kArms and of kPartners belong together, and i must equal what Side returns: 0 for arm
// 4, 1 for arm 5.
constexpr std::array<int32_t, 2> kArms = {4, 5};
constexpr std::array<int32_t, 2> kLegs = {1, 2};
constexpr std::array<int32_t, 2> kPartners = {9, 14};
constexpr float kZero = 1e-6f;

// a / b, or fallback when b is (nearly) zero.
float Ratio(float a, float b, float fallback) { return std::fabs(b) > kZero ? a / b : fallback; }

bool LimbShapeFits(const RigProfileBase& profile, int32_t type) {
  const auto slot = profile.GetJointSlot(type);
  const auto count = static_cast<int32_t>(slot->BoneIndices().size());
  // The gap of 2 guarantees a joint strictly between start and end: a chain from 0 to 2 passes
  // with three bones, a chain from 0 to 1 fails.
  return slot->ChainStartIndex() >= 0 && slot->ChainEndIndex() >= slot->ChainStartIndex() + 2 &&
         slot->ChainEndIndex() < count;
}

int32_t Kind2Bone(const RigProfileBase& profile, int32_t type) {
  const auto slot = profile.GetJointSlot(type);
  return slot->BoneIndices()[static_cast<size_t>(slot->ChainStartIndex())];
}
int32_t Kind3Bone(const RigProfileBase& profile, int32_t type) {
  const auto slot = profile.GetJointSlot(type);
  return slot->BoneIndices()[static_cast<size_t>(slot->ChainEndIndex())];
}
int32_t MiddleBone(const RigProfileBase& profile, int32_t type) {
  return LimbEndAim::FindMidChainBone(profile, *profile.GetJointSlot(type));
}
Vector3 PositionOf(const PoseHierarchy& pose, int32_t bone) { return pose.GlobalRef(bone).GetPosition(); }

}  // namespace

bool SpringStageA::CanRun(const RigProfileBase& target) {
  for (const int32_t type : {4, 5, 1, 2}) {
    if (!LimbShapeFits(target, type)) return false;
  }
  return true;
}

float SpringStageA::SoftPositive(float x) { return (x + std::sqrt(x * x + 0.0025f)) * 0.5f; }

float SpringStageA::BoneDistance(const RigProfileBase& profile, int32_t a, int32_t b) {
  const PoseHierarchy& rest = ProfileRestPose(profile);
  return (PositionOf(rest, a) - PositionOf(rest, b)).magnitude();
}

size_t SpringStageA::Side(int32_t limbType) {
  if (limbType == 4) return 0;
  if (limbType == 5) return 1;
  throw IndexError("SpringStageA: no arm side for joint type " + std::to_string(limbType));
}

SpringStageA::SpringStageA(const RigProfileBase& source, const RigProfileBase& target,
                           const SolverDataCSpringStage& options, const IStageKinematics& kinematics)
    : kinematics_(kinematics) {
  for (size_t i = 0; i < 2; ++i) {
    const int32_t t = kArms[i];
    SpringSideA& s = sides_[i];
    s.sourceUpper = Kind2Bone(source, t);
    s.sourceEnd = Kind3Bone(source, t);
    s.sourceParentLink.Init(source, t, kPartners[i]);
    s.targetUpper = Kind2Bone(target, t);
    s.targetEnd = Kind3Bone(target, t);
    s.targetParentLink.Init(target, t, kPartners[i]);
    s.sourceLength = BoneDistance(source, s.sourceUpper, s.sourceEnd);
    s.targetLength = BoneDistance(target, s.targetUpper, s.targetEnd);
    const int32_t middle = MiddleBone(target, t);
    s.targetUpperLength = BoneDistance(target, s.targetUpper, middle);
    s.targetLowerLength = BoneDistance(target, middle, s.targetEnd);
    s.sourceRadius = 0.37f * s.sourceLength;
    s.targetRadius = options.ValueA * s.targetLength;
  }
  for (size_t a = 0; a < 2; ++a) {
    sourceLegUpper_[a] = Kind2Bone(source, kLegs[a]);
    sourceLegMiddle_[a] = MiddleBone(source, kLegs[a]);
    targetLegUpper_[a] = Kind2Bone(target, kLegs[a]);
    targetLegMiddle_[a] = MiddleBone(target, kLegs[a]);
  }
  // Leg 1 alone supplies the leg length for both sides; distances in ReferenceResponse are divided
  // by it.
  sourceLegLength_ = BoneDistance(source, Kind2Bone(source, 1), Kind3Bone(source, 1));
  const float targetLegLength = BoneDistance(target, Kind2Bone(target, 1), Kind3Bone(target, 1));
  // With equal leg lengths and ValueB at 0.074 the scale is 1; a source leg of zero length also
  // gives 1.
  scale_ = Ratio(targetLegLength * options.ValueB, sourceLegLength_ * 0.074f, 1.0f);
}

void SpringStageA::Clear() {
  hasRun_ = false;
  // The first Run after a clear does not update the speeds but still uses them for the weight, so
  // old ones must go. lastDistance_ can stay, as that Run overwrites it before it is read.
  for (auto& row : approachSpeed_) row = {0.0f, 0.0f};
}

void SpringStageA::Run(const PoseHierarchy& pose, const PoseHierarchy& work, float dt) {
  for (size_t j = 0; j < 2; ++j) {
    const SpringSideA& s = sides_[j];
    const Vector3 A = PositionOf(pose, s.sourceEnd);
    const Vector3 P1 = A + s.sourceParentLink.AimDirection(pose) * (s.sourceRadius * 0.3f);
    const Vector3 V2 = s.targetParentLink.AimDirection(work) * (s.targetRadius * 0.3f);
    const Vector3 B = PositionOf(work, s.targetUpper);
    const Vector3 C = PositionOf(pose, s.sourceUpper);
    // The plain prediction: the source shoulder-to-hand vector, scaled by arm length, from the
    // target shoulder. Arms of 0.5 and 0.6 stretch it by 1.2.
    const Vector3 P3 = B + (A - C) * Ratio(s.targetLength, s.sourceLength, 1.0f);
    // Where the hand lies along the line from knee 0 to knee 1 (0 when the knees coincide).
    const Vector3 E0 = PositionOf(pose, sourceLegMiddle_[0]);
    const Vector3 E1 = PositionOf(pose, sourceLegMiddle_[1]);
    const float u = Ratio(Vector3::Dot(P1 - E0, E1 - E0), (E1 - E0).sqrMagnitude(), 0.0f);
    // A smooth clamp of u to about [0, 1]: u = 0 gives about 0.024 and u = 0.5 about 0.5. Far
    // below 0 it settles slightly under zero, hence the Clamp01 that follows.
    const float m = 1.0f - SoftPositive(1.0f - SoftPositive(u));
    const auto [w0, Q0] = ReferenceResponse(j, 0, pose, work, P1, V2, P3, dt);
    const auto [w1, Q1] = ReferenceResponse(j, 1, pose, work, P1, V2, P3, dt);
    const float c = engine::Mathf::Clamp01(m);
    const float raw = w0 + (w1 - w0) * c;
    // The first frame and frames without elapsed time take the raw weight at once and drop the
    // spring's velocity.
    if (hasRun_ && dt > 0.0f) {
      SpringMath::DampFloat(smoothedWeights_[j], weightVelocities_[j], raw, 0.1f, dt);
    } else {
      smoothedWeights_[j] = raw;
      weightVelocities_[j] = 0.0f;
    }
    weights_[j] = engine::Mathf::Clamp01(smoothedWeights_[j]);
    targets_[j] = Q0 + (Q1 - Q0) * c;
  }
  // Set only after both arms, so that on a first frame neither arm derives a speed from a stale
  // distance.
  hasRun_ = true;
}

std::pair<float, Vector3> SpringStageA::ReferenceResponse(size_t j, size_t a, const PoseHierarchy& pose,
                                                          const PoseHierarchy& work, Vector3 P1, Vector3 V2,
                                                          Vector3 P3, float dt) {
  const SpringSideA& s = sides_[j];
  const Vector3 Sw = PositionOf(pose, sourceLegMiddle_[a]);
  const Vector3 Tw = PositionOf(work, targetLegMiddle_[a]);
  const Vector3 Sk = PositionOf(pose, sourceLegUpper_[a]);
  const Vector3 Tk = PositionOf(work, targetLegUpper_[a]);
  const Vector3 dS = Sk - Sw;
  const Vector3 dT = Tk - Tw;
  const Vector3 dP = P1 - Sw;
  const float dS2 = dS.sqrMagnitude();
  // K is the part of the knee-to-hand vector that runs along the thigh, or zero when the thigh has
  // no length.
  const Vector3 K = dS2 < engine::Mathf::Epsilon ? Vector3::zero : dS * (Vector3::Dot(dS, dP) / dS2);
  const Quaternion R = Quaternion::FromToRotation(dS, dT);
  // The part along the thigh scales with the thigh lengths, the rest with scale_: thighs of 0.4
  // and 0.5 stretch K by 1.25.
  const Vector3 local = (dP - K) * scale_ + K * Ratio(dT.magnitude(), dS.magnitude(), 1.0f);
  const Vector3 Q = Tw + R * local - V2;
  // The gap between the two predictions, brought to source arm size and then to source leg
  // lengths: a gap of 0.12 with arms 0.5 and 0.6 and a leg of 0.8 gives 0.125.
  const float e =
      Ratio(Ratio((Q - P3).magnitude() * s.sourceLength, s.targetLength, (Q - P3).magnitude()), sourceLegLength_,
            0.0f);
  const float d = Ratio(dP.magnitude(), sourceLegLength_, 0.0f);
  if (hasRun_ && dt > 0.0f) {
    // Only a shrinking distance counts as speed; a retreating hand feeds in 0, so the filtered
    // speed decays.
    const float speed = std::fmax(lastDistance_[j][a] - d, 0.0f) / dt;
    // Half of the remaining difference is left after 0.1 seconds, whatever the frame rate.
    const float f = std::exp2(-dt / 0.1f);
    approachSpeed_[j][a] += (1.0f - f) * (speed - approachSpeed_[j][a]);
  }
  lastDistance_[j][a] = d;
  const float speedTerm = approachSpeed_[j][a] * 0.25f;
  // The constant keeps the band at least 0.14 wide, so the division is defined. With no speed and
  // no gap the weight is 1 up to d = 0.28, 0.5 at 0.35 and 0 from 0.42.
  const float spread = std::sqrt(speedTerm * speedTerm + e * e + 0.0196f);
  return {1.0f - SmootherStep((d - 0.28f) / spread), Q};
}

Vector3 SpringStageA::SolveLimb(int32_t limbType, Vector3 upper, Vector3 proposed) const {
  const size_t i = Side(limbType);
  return kinematics_.SolveSoftTwoBone(upper, proposed, targets_[i], weights_[i], sides_[i].targetUpperLength,
                                      sides_[i].targetLowerLength);
}

}  // namespace appweave
