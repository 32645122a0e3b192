// The per-frame transfer of one limb record (LimbConfigB::SolveLimb), run on a pool thread for
// every record of the solver at once. The transfer is rotation-only and per target bone: the
// source chain's rotation change between its rest pose and the input pose, relative to the
// chain's parent and sampled at the depth of the target bone's keypoint, is carried onto the
// target chain's rest rotation. Arms first blend the forearm, fingers other than the thumbs first
// re-solve, bend and curl their joints, on the input pose.
//
// Each call writes only its own record's lists, its own target bones' locals in the working pose
// and (arms, fingers) its own source bones in the input pose; it reads the rest poses, which no
// one writes during the pass, and the globals of its chains' parent bones, which no record writes.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/LimbKinematics.h"
#include "app/solver_gen2/LimbConfigB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Curl offsets (degrees about right) of the first joint: index, middle, ring, little finger.
constexpr std::array<float, 4> kSpreadOffsets = {-3.0f, 0.0f, -4.725f, -5.0f};
// The frame re-solve starts at a summed bend of 30 degrees and is complete 20 degrees later.
constexpr float kResolveStart = 30.0f;
constexpr float kResolveRange = 20.0f;
// The root bend: at most 30 degrees, reached at a root twist of 90 degrees.
constexpr float kRootBendDegrees = 30.0f;
constexpr float kRootTwistFull = 90.0f;
constexpr float kMinGain = 0.01f;
// The curl is complete this many degrees before the finger's summed rest bend.
constexpr float kCurlMargin = 30.0f;

// The signed angle (degrees) of a twist about axis: negative when its own axis points away.
float TwistAngle(Quaternion twist, Vector3 axis) {
  float angle = 0.0f;
  Vector3 twistAxis;
  twist.ToAngleAxis(angle, twistAxis);
  return Vector3::Dot(twistAxis, axis) < 0.0f ? -angle : angle;
}

}  // namespace

void LimbConfigB::SolveLimb(PoseHierarchy& inputPose, PoseHierarchy& workPose) {
  if (!built_ || !sourceSlot_ || !targetSlot_) return;
  const auto s = sourceSlot_->BoneIndices();
  const auto t = targetSlot_->BoneIndices();
  const auto entries = targetSlot_->Entries();
  if (s.empty() || t.empty() || entries.empty()) return;
  if (!skipWarning_.empty()) {
    engine::Debug::LogWarning(skipWarning_);
    return;
  }
  sourceRestRotations_.clear();
  targetRestRotations_.clear();
  sourceCurrentRotations_.clear();
  deltaRotations_.clear();

  if (IsFingerType(limbType_) && !IsThumbType(limbType_)) {
    FrameResolveStep(inputPose);
    RootBendStep(inputPose);
    CurlStep(inputPose);
  } else if (limbType_ == 4 || limbType_ == 5) {
    ForearmBlendStep(inputPose);
  }

  // Sampling: the source chain at each entry's depth, between that joint and the next by the
  // entry's fraction (the last joint alone at the chain's end).
  const PoseHierarchy& sourceRest = *sourceRest_;
  const PoseHierarchy& targetRest = *targetRest_;
  const std::size_t m = s.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto k = static_cast<std::size_t>(entryDepths_[i]);
    const int a = s[k];
    const int b = k + 1 < m ? s[k + 1] : s[k];
    const float f = entries[i].weight;
    sourceRestRotations_.push_back(
        Quaternion::Slerp(sourceRest.GlobalRef(a).rotation(), sourceRest.GlobalRef(b).rotation(), f));
    targetRestRotations_.push_back(targetRest.GlobalRef(t[i]).rotation());
    sourceCurrentRotations_.push_back(
        Quaternion::Slerp(inputPose.GlobalRef(a).rotation(), inputPose.GlobalRef(b).rotation(), f));
  }

  // Everything relative to the chains' parent bones.
  const Quaternion restParent = sourceRest.GetGlobalMatrix(sourceParent_).rotation();
  const Quaternion inputParent = inputPose.GetGlobalMatrix(sourceParent_).rotation();
  const Quaternion targetParent = targetRest.GetGlobalMatrix(targetParent_).rotation();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    sourceRestRotations_[i] = Quaternion::Inverse(restParent) * sourceRestRotations_[i];
    sourceCurrentRotations_[i] = Quaternion::Inverse(inputParent) * sourceCurrentRotations_[i];
  }

  // Deltas; a thumb's root entry keeps only part of its motion (weight w, up to all of it with
  // the entry's fraction).
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Quaternion d = sourceCurrentRotations_[i] * Quaternion::Inverse(sourceRestRotations_[i]);
    if (IsThumbType(limbType_) && entryDepths_[i] == 0) {
      const float w = limbType_ == 7 ? fingerCurve_.firstFingerTwistKeepA : fingerCurve_.firstFingerTwistKeepB;
      const float c = engine::Mathf::Clamp01(entries[i].weight);
      d = Quaternion::Slerp(Quaternion::identity, d, w + (1.0f - w) * c);
    }
    deltaRotations_.push_back(d);
  }

  // Write-back: each target bone is taken as the child of the one before it; the first is
  // relative to the chain's parent. p carries the deltas from the source parent's frame into the
  // target parent's.
  const Quaternion p = Quaternion::Inverse(restParent) * targetParent;
  Quaternion previous = Quaternion::identity;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    targetRestRotations_[i] = Quaternion::Inverse(targetParent) * targetRestRotations_[i];
    const Quaternion g = Quaternion::Inverse(p) * deltaRotations_[i] * p * targetRestRotations_[i];
    const Quaternion r = Quaternion::Inverse(previous) * g;
    previous = g;
    const Matrix4x4& local = workPose.LocalRef(t[i]);
    workPose.SetLocalMatrix(t[i], Matrix4x4::TRS(local.GetPosition(), r, MatrixUtil::ExtractScale(local)));
  }
}

// The forearm turns about its own x axis toward the upper arm's orientation by the arm's blend
// weight; the hand keeps its global matrix.
void LimbConfigB::ForearmBlendStep(PoseHierarchy& inputPose) const {
  const auto s = sourceSlot_->BoneIndices();
  // An arm without clavicle, upper arm, forearm and hand has no forearm to blend.
  if (s.size() < 4) return;
  const float w = limbType_ == 4 ? forearmBlend_.twistWeightA : forearmBlend_.twistWeightB;
  LimbKinematics::AlignForearmTwist(inputPose, s[1], s[2], s[3], w);
}

// (a) The finger rebuilt as a planar chain, blended in as its summed bend grows past 30 degrees.
void LimbConfigB::FrameResolveStep(PoseHierarchy& inputPose) const {
  const bool on = IsFirstHandFingerType(limbType_) ? fingerCurve_.fingerRestBlendA : fingerCurve_.fingerRestBlendB;
  if (!on) return;
  const FingerFrame frame = SolveFingerFrame(inputPose);
  const float c =
      engine::Mathf::Clamp01((std::fabs(frame.alpha) + std::fabs(frame.beta) - kResolveStart) / kResolveRange);
  BlendJointRotation(0, inputPose, c, frame.q0);
  BlendJointRotation(1, inputPose, c, frame.q1);
  BlendJointRotation(2, inputPose, c, frame.q2);
  inputPose.UpdateGlobalsFrom(sourceSlot_->BoneIndices()[0]);
}

// (b) The root joint turns about its rest bend axis by up to 30 degrees times the finger's gain as
// its twist about that axis reaches 90 degrees; the rest of the finger keeps its global pose.
void LimbConfigB::RootBendStep(PoseHierarchy& inputPose) const {
  const bool firstHand = IsFirstHandFingerType(limbType_);
  const auto finger = static_cast<std::size_t>(FingerIndexOf(limbType_) - 1);
  // The gain arrays hold four values (repaired when applied).
  const float gain = (*(firstHand ? fingerCurve_.curlA : fingerCurve_.curlB))[finger];
  if (std::fabs(gain) <= kMinGain) return;
  const auto s = sourceSlot_->BoneIndices();
  const Vector3 axis = restBendAxes_[0];
  const Matrix4x4 l0 = inputPose.LocalRef(s[0]);
  const Matrix4x4 l1 = inputPose.LocalRef(s[1]);
  const float theta = TwistAngle(ExtractTwistCanonical(l0.rotation(), axis), axis);
  const Quaternion q = theta > 0.0f
                           ? Quaternion::AngleAxis(gain * -kRootBendDegrees * engine::Mathf::Clamp01(theta / kRootTwistFull), axis)
                           : Quaternion::identity;
  const Matrix4x4 n0 = Matrix4x4::TRS(l0.GetPosition(), q * l0.rotation(), MatrixUtil::ExtractScale(l0));
  inputPose.SetLocalMatrix(s[0], n0);
  inputPose.SetLocalMatrix(s[1], n0.inverse() * (l0 * l1));
  inputPose.UpdateGlobalsFrom(s[0]);
}

// (c) Each joint's bend about its rest bend axis, re-expressed as the same angle about the hand's
// curl axis, pulled in the more strongly the closer the summed bend comes to restBendSum - 30.
void LimbConfigB::CurlStep(PoseHierarchy& inputPose) {
  const bool firstHand = IsFirstHandFingerType(limbType_);
  const float w = firstHand ? fingerCurve_.spreadStrengthA : fingerCurve_.spreadStrengthB;
  const auto s = sourceSlot_->BoneIndices();
  // The pose table rows hold three joints; so do the fingers that reach this step.
  if (w <= 0.0f || s.size() != 3) return;
  const Vector3 base = firstHand ? Vector3::forward : Vector3::back;
  curlTargets_.clear();
  float sum = 0.0f;
  for (std::size_t j = 0; j < s.size(); ++j) {
    float theta = 0.0f;
    Vector3 axis;
    ExtractTwistCanonical(inputPose.LocalRef(s[j]).rotation(), restBendAxes_[j]).ToAngleAxis(theta, axis);
    curlTargets_.push_back(Quaternion::AngleAxis(theta, base));
    sum += std::min(std::fabs(theta), 360.0f - std::fabs(theta));
  }
  const float spread = kSpreadOffsets[static_cast<std::size_t>(FingerIndexOf(limbType_) - 1)];
  if (spread != 0.0f) curlTargets_[0] = Quaternion::AngleAxis(spread, Vector3::right) * curlTargets_[0];
  // At or below a rest bend of 30 degrees there is no range to curl over: no pull.
  const float range = restBendSum_ - kCurlMargin;
  const float c = range > 0.0f ? engine::Mathf::Clamp01(sum / range) : 0.0f;
  const float k = EaseOutCubic(c) * w;
  for (std::size_t j = 0; j < s.size(); ++j) {
    const Matrix4x4& m = inputPose.LocalRef(s[j]);
    inputPose.SetLocalMatrix(
        s[j], Matrix4x4::TRS(m.GetPosition(), Quaternion::Slerp(m.rotation(), curlTargets_[j], k), m.lossyScale()));
  }
  inputPose.UpdateGlobalsFrom(s[0]);
}

}  // namespace appweave
