// LimbSolveStateB: the limb chain solve. The bend plane follows the source limb's knee or elbow,
// measured across the limb's axis and smoothed with a confidence hysteresis (a straight source
// limb says nothing about its bend); the shared iterative chain solver bends the target chain and
// the solved rotations go back into the working pose as locals.
#include <cmath>
#include <optional>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/IterativeChainSolver.h"
#include "app/solver_gen2/LimbSolveStateB.h"
#include "app/solver_gen2/RigProfilePlainB.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {
namespace {

using engine::Mathf;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// v normalised when its squared length is above 1e-6, else fallback.
Vector3 NormalisedOr(Vector3 v, Vector3 fallback) { return v.sqrMagnitude() > 1e-6f ? v.normalized() : fallback; }

}  // namespace

void LimbSolveStateB::SolveLimbTo(const PoseHierarchy& sourcePose, PoseHierarchy& targetPose, LimbOptionsB* bendState,
                                  float dt, Vector3 position, Quaternion rotation) {
  LimbOptionsB& bs = bendState != nullptr ? *bendState : bendState_;
  if (!ready_ || !options_.Enabled || !options_.Settings) return;
  const auto targetBones = targetSlot_->BoneIndices();
  const int32_t first = targetSlot_->Kind2Position();
  const int32_t last = targetSlot_->Kind3Position();
  chainMatrices_.clear();
  for (int32_t i = first; i <= last; ++i) chainMatrices_.push_back(targetPose.GlobalRef(SlotBone(*targetSlot_, i)));
  // Kind positions out of order give no chain.
  if (chainMatrices_.empty()) return;

  // The source's first-bone frame turned about its origin until its rest axis points along the
  // source limb.
  const Matrix4x4& M0 = sourcePose.GlobalRef(sourceRootBone_);
  const Vector3 P0 = M0.GetPosition();
  const Vector3 P1 = sourcePose.GlobalRef(sourceEndBone_).GetPosition();
  const Quaternion q = Quaternion::FromToRotation(M0.MultiplyVector(defaultAxis_), P1 - P0);
  const Matrix4x4 Mrot = Matrix4x4::TRS(P0 + q * (-P0), q, Vector3::one) * M0;

  // The middle joint's offset across the limb's axis, in that frame.
  const Vector3 Pm = sourcePose.GlobalRef(SlotBone(*sourceSlot_, sourceSlot_->Kind2Position() + 1)).GetPosition();
  const Vector3 local = Mrot.inverse().MultiplyPoint3x4(Pm);
  const Vector3 candidate = local - defaultAxis_ * Vector3::Dot(local, defaultAxis_);
  LimbChainContext context{P0, Pm, P1, &bs, this};
  const Vector3 bendLocal = SmoothBendDirection(context, dt, candidate);

  Vector3 w = NormalisedOr(Mrot.MultiplyVector(bendLocal), Vector3::zero);
  if (w == Vector3::zero) w = Mrot.MultiplyVector(DefaultBendAxis()).normalized();
  const Vector3 tR = targetPose.GlobalRef(targetRootBone_).GetPosition();
  const Vector3 tE = targetPose.GlobalRef(targetEndBone_).GetPosition();
  const Vector3 n = Vector3::Cross(w, tE - tR).normalized();
  std::optional<ChainSlot> hint;
  if (IsLeg() && chainMatrices_.size() == 3) hint = ChainSlot{w};

  IterativeChainSolver::Solve(chainSolveList_, chainMatrices_, n, ChainTarget(position, rotation),
                              hint ? &*hint : nullptr, *options_.Settings);

  const auto& parents = targetProfile_->Parents();
  for (int32_t i = first; i <= last; ++i) {
    const int32_t bone = SlotBone(*targetSlot_, i);
    const int32_t parent = parents[static_cast<std::size_t>(bone)];
    const Quaternion localRotation = Quaternion::Inverse(MatrixUtil::ExtractRotation(targetPose.GetGlobalMatrix(parent))) *
                                     MatrixUtil::ExtractRotation(chainMatrices_[static_cast<std::size_t>(i - first)]);
    const Matrix4x4& L = targetPose.LocalRef(bone);
    targetPose.SetLocalMatrix(bone, Matrix4x4::TRS(L.GetPosition(), localRotation, MatrixUtil::ExtractScale(L)));
    // An inner joint leaves the next chain joint's subtree alone: that joint is rewritten next.
    if (i < last) {
      targetPose.VisitDescendants(bone, SlotBone(*targetSlot_, i + 1));
    } else {
      targetPose.UpdateGlobalsFrom(bone);
    }
  }

  const int32_t foot = FootEnd();
  const int32_t tip = foot != -1 ? foot : targetEndBone_;
  const float y = targetPose.GlobalRef(tip).m13;
  const float h = std::fmax(options_.FloorHeight, tipRestHeight_);
  floorLift_ = options_.FloorMode == 1 && h > y ? h - y : 0.0f;
}

Vector3 LimbSolveStateB::SmoothBendDirection(LimbChainContext& context, float dt, Vector3 candidate) const {
  LimbOptionsB& bs = *context.BendState;
  const float span = (context.Middle - context.Root).magnitude() + (context.End - context.Middle).magnitude();
  const float m = candidate.magnitude();
  const Vector3 prev = NormalisedOr(bs.LastConfident, DefaultBendAxis());
  Vector3 dir = m > 1e-6f ? candidate / m : prev;
  const Vector3 ref = NormalisedOr(bs.Direction, prev);
  if (Vector3::Dot(dir, ref) < 0.0f) dir = -dir;

  // Confidence: none below 0.5 % of the span, full above 4 %, smooth-stepped between.
  const float hi = 0.04f * span;
  const float lo = 0.005f * span;
  const float D = hi != lo ? Mathf::Clamp01((m - lo) / (hi - lo)) : 0.0f;
  const float F = 3.0f * D * D - 2.0f * D * D * D;

  if (!bs.Initialised) {
    bs.Direction = bs.LastConfident = dir;
    bs.Initialised = true;
    bs.Confident = F >= 0.8f;
    return dir;
  }
  if (bs.Confident && F < 0.5f) {
    bs.Confident = false;
  } else if (!bs.Confident && F > 0.8f) {
    bs.Confident = true;
  }
  const Vector3 base = NormalisedOr(bs.LastConfident, ref);
  Vector3 goal = Vector3::Slerp(base, dir, F);
  goal = goal.sqrMagnitude() < 1e-6f ? base : goal.normalized();
  // Rate 0.5/s with no confidence up to 20/s with full; dt <= 0 keeps the direction.
  const float alpha = std::exp(-(Mathf::Clamp01(F) * 19.5f + 0.5f) * dt);
  const Vector3 smoothed = Vector3::Slerp(bs.Direction, goal, 1.0f - alpha);
  bs.Direction = smoothed.sqrMagnitude() < 1e-6f ? base : smoothed.normalized();
  if (bs.Confident) bs.LastConfident = bs.Direction;
  return bs.Direction;
}

Vector3 LimbSolveStateB::DefaultBendAxis() const {
  const Vector3 a = defaultAxis_.sqrMagnitude() < 1e-6f ? Vector3::forward : defaultAxis_.normalized();
  Vector3 c = Vector3::Cross(a, Vector3::up);
  if (c.sqrMagnitude() < 1e-6f) c = Vector3::Cross(a, Vector3::right);
  if (c.sqrMagnitude() < 1e-6f) return Vector3::forward;
  return c.normalized();
}

}  // namespace appweave
