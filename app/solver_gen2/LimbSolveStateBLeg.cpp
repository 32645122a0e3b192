// LimbSolveStateB: the leg pass. While the source reports that a leg supports the body its tip is
// held where it was; every switch between following and holding moves a critically damped offset
// by the jump, so the output never jumps. A straight source leg keeps the foot at leg length below
// the smoothed point, a bent one follows the smoothed point, kept above the tip's rest height.
#include <cmath>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/LimbKinematics.h"
#include "app/pose/SpringMath.h"
#include "app/solver_gen2/LimbSolveStateB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "app/solver_gen2/RigProfileTablesB.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Keeps the speed division in HoldContact finite when dt is 0: a tip that moved by 0.001 then
// gives a speed of 1e5, which the MaxSpeed limit is there to cut.
constexpr float kDtEpsilon = 1e-8f;

}  // namespace

// Takes the target pose as it stands: the current tip is the input, HoldContact filters it, and
// SolveLimbTo bends the chain again toward the filtered point. The frame's ordinary limb solve has
// to come first, or it would overwrite this result.
void LimbSolveStateB::SolveLegPass(const PoseHierarchy& sourcePose, PoseHierarchy& targetPose, float dt) {
  if (!ready_ || !options_.Enabled || !IsLeg() || !options_.Tuning || !options_.Tuning->LegPassEnabled) return;
  const Vector3 tR = targetPose.GlobalRef(targetRootBone_).GetPosition();
  const Matrix4x4 ME = targetPose.GlobalRef(targetEndBone_);
  const Quaternion qE = MatrixUtil::ExtractRotation(ME);
  const bool support = sourceProfile_->BoneFlags() && sourceProfile_->BoneFlags()->HasLimb(limbType_);

  Vector3 tip;
  Quaternion tipRotation;
  Matrix4x4 endFromTip;
  ComputeTipFrame(targetPose, tip, tipRotation, endFromTip, ME.GetPosition(), qE, ME);
  // Starting all three points at the tip gives a first velocity of zero and no pull from a stale
  // position.
  if (firstFrame_) {
    firstFrame_ = false;
    smoothedPosition_ = heldPosition_ = previousInput_ = tip;
  }
  HoldContact(tip, support, false, dt);

  Vector3 T = smoothedPosition_;
  if (tipRestHeight_ > T.y) T.y = tipRestHeight_;
  Vector3 direction;
  Vector3 b;
  Quaternion turn;
  // If FromToDelta fails, b is the smoothed point itself, and the blend below can differ from it
  // only by the rest height applied to T.
  if (!LimbKinematics::FromToDelta(tR, tip - tR, smoothedPosition_, direction, b, turn)) b = smoothedPosition_;

  const float w = KneeWeight(SourceKneeBend(sourcePose));
  // Weight 0 gives b, weight 1 gives T. The blend is stored back, so the next spring step starts
  // from it and not from the spring's own last output.
  smoothedPosition_ = b + (T - b) * w;

  Vector3 position = smoothedPosition_;
  Quaternion rotation = qE;
  if (FootEnd() != -1) {
    // SolveLimbTo places the end bone, not the foot bone, so the wanted tip frame is carried back
    // to the end through endFromTip.
    const Matrix4x4 X = Matrix4x4::TRS(smoothedPosition_, tipRotation, ME.lossyScale()) * endFromTip;
    position = X.GetPosition();
    rotation = X.rotation();
  }
  SolveLimbTo(sourcePose, targetPose, &legBendState_, dt, position, rotation);
}

float LimbSolveStateB::SourceKneeBend(const PoseHierarchy& sourcePose) const {
  // The knee is the source chain's bone after its start.
  const Vector3 sR = sourcePose.GlobalRef(sourceRootBone_).GetPosition();
  const Vector3 sE = sourcePose.GlobalRef(sourceEndBone_).GetPosition();
  const Vector3 K = sourcePose.GlobalRef(SlotBone(*sourceSlot_, sourceSlot_->Kind2Position() + 1)).GetPosition();
  float angle = 0.0f;
  Vector3 axis;
  // Both directions run down the leg, so a straight leg gives 0 degrees and a right-angled knee
  // 90.
  Quaternion::FromToRotation(K - sR, sE - K).ToAngleAxis(angle, axis);
  return std::fabs(angle);
}

// Smooth step from 0 at 10 degrees to 1 at 30: a bend of 15 gives t = 0.25 and a weight of about
// 0.16, a bend of 20 gives 0.5.
float LimbSolveStateB::KneeWeight(float bendDegrees) {
  const float a = Mathf::Clamp(std::fabs(bendDegrees), 10.0f, 30.0f);
  const float t = Mathf::Clamp01((a - 10.0f) / 20.0f);
  return Mathf::Clamp01(3.0f * t * t - 2.0f * t * t * t);
}

// endFromTip is the end's frame seen from the tip, so the tip's matrix times endFromTip is the
// end's matrix again. With no foot bone the tip is the end and endFromTip stays identity.
void LimbSolveStateB::ComputeTipFrame(const PoseHierarchy& targetPose, Vector3& tipPosition, Quaternion& tipRotation,
                                      Matrix4x4& endFromTip, Vector3 endPosition, Quaternion endRotation,
                                      const Matrix4x4& endMatrix) const {
  const Matrix4x4 T = Matrix4x4::TRS(endPosition, endRotation, endMatrix.lossyScale());
  endFromTip = Matrix4x4::identity;
  const int32_t tipBone = FootEnd();
  if (tipBone == -1) {
    tipPosition = endPosition;
    tipRotation = endRotation;
    return;
  }
  const Matrix4x4 G = T * targetPose.LocalRef(tipBone);
  tipPosition = G.GetPosition();
  tipRotation = G.rotation();
  endFromTip = G.inverse() * T;
}

// Needs options_.Tuning, which SolveLegPass has checked. The spring steps before the hold is
// switched, so a switch changes the target from the next call on, while the offset takes up the
// jump at once.
void LimbSolveStateB::HoldContact(Vector3 input, bool support, bool release, float dt) {
  const SolverTuningB& tuning = *options_.Tuning;
  // dt <= 0 (or not a number) skips the smoothing: the spring takes a zero step.
  dt = std::isfinite(dt) ? std::fmax(dt, 0.0f) : 0.0f;
  Vector3 E = (input - previousInput_) / (dt + kDtEpsilon);
  if (E.sqrMagnitude() > tuning.MaxSpeed * tuning.MaxSpeed) E = E.normalized() * tuning.MaxSpeed;
  previousInput_ = input;

  // The lowest tip height of the current support phase.
  if (IsLeg()) {
    if (!wasInContact_ && support) {
      floorLevel_ = input.y;
      floorTracking_ = true;
    } else if (support && floorTracking_) {
      floorLevel_ = std::fmin(floorLevel_, input.y);
    } else if (!support) {
      floorTracking_ = false;
    }
  }
  if (holding_ && IsLeg() && floorTracking_ && tuning.FloorBand > 0.0f) {
    // With a floor level of 0.02 and a band of 0.03, a held height of 0.08 comes down to 0.05, and
    // the offset absorbs the difference.
    const float m = Mathf::Clamp(heldPosition_.y, floorLevel_ - tuning.FloorBand, floorLevel_ + tuning.FloorBand);
    if (!Mathf::Approximately(heldPosition_.y, m)) {
      const Vector3 moved(heldPosition_.x, m, heldPosition_.z);
      SpringMath::AddDelta(offset_, offsetVelocity_, heldPosition_, Vector3::zero, moved, Vector3::zero);
      heldPosition_ = moved;
    }
  }

  const Vector3 target = holding_ ? heldPosition_ : input;
  const Vector3 targetVelocity = holding_ ? Vector3::zero : E;
  SpringMath::DampVectorAndAdd(smoothedPosition_, smoothedVelocity_, offset_, offsetVelocity_, target, targetVelocity,
                               tuning.SmoothTime, dt);

  const bool released = release || (holding_ && (heldPosition_ - input).magnitude() > tuning.ReleaseDistance);
  if (!wasInContact_ && support) {
    holding_ = true;
    // The hold is taken at the smoothed output, not at the input, so the foot stays where it was
    // last placed.
    heldPosition_ = smoothedPosition_;
    SpringMath::AddDelta(offset_, offsetVelocity_, input, E, heldPosition_, Vector3::zero);
  } else if ((holding_ && wasInContact_ && !support) || released) {
    holding_ = false;
    SpringMath::AddDelta(offset_, offsetVelocity_, heldPosition_, Vector3::zero, input, E);
  }
  // A release by distance stores false even under support, so the next supported frame counts as a
  // new contact and takes a fresh hold.
  wasInContact_ = support && !released;
}

}  // namespace appweave
