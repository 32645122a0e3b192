// LimbSolveStateA: the limb chain solve around the shared iterative chain solver, with a bend axis
// measured from the source limb and smoothed over time, a soft reach limit for two-part chains, the
// bone-by-bone write-back and the floor depth.
#include <cmath>
#include <optional>

#include "app/foundation/MatrixUtil.h"
#include "app/pose/IterativeChainSolver.h"
#include "app/pose/LimbSolveStateA.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Re-solves the target limb so that its end bone reaches a requested position and rotation while
// it bends the way the source limb does. The source's middle joint gives a raw bend offset,
// SmoothBendAxis steadies it with the caller's BendAxisState, and the result steers the iterative
// solver, which works on ChainMatrices copied from the working pose. The solved rotations are
// written back from chain start to end, because each bone's local rotation needs its parent's
// finished global. FloorDepth is read last, from the updated pose.
void LimbSolveStateA::SolveChain(const PoseHierarchy& input, PoseHierarchy& working, BendAxisState* axisState,
                                 float dt, Vector3 position, Quaternion rotation) {
  BendAxisState& S = axisState != nullptr ? *axisState : BendAxis;
  if (!Valid || !Options.Enabled || !Options.ChainSettings) return;
  const auto targetBones = TargetSlot->BoneIndices();
  const int32_t start = TargetSlot->ChainStartIndex();
  const int32_t end = TargetSlot->ChainEndIndex();
  ChainMatrices.clear();
  for (int32_t i = start; i <= end; ++i) {
    ChainMatrices.push_back(working.GlobalRef(targetBones[static_cast<size_t>(i)]));
  }

  // The source upper frame turned so its rest direction points at the source chain end.
  const Matrix4x4& Ma = input.GlobalRef(SourceUpperBone);
  const Vector3 pa = Ma.GetPosition();
  const Vector3 pe = input.GlobalRef(SourceEndBone).GetPosition();
  const Vector3 dR = Ma.MultiplyVector(RestDirection);
  const Quaternion Rc = Quaternion::FromToRotation(dR, pe - pa);
  // Turning about pa instead of the origin keeps the upper joint where it is.
  const Matrix4x4 F = Matrix4x4::TRS(pa + Rc * (-pa), Rc, Vector3::one) * Ma;

  // The middle joint's offset across the rest direction, in that frame (none without a middle).
  const auto sourceBones = SourceSlot->BoneIndices();
  const auto middle = static_cast<size_t>(SourceSlot->ChainStartIndex() + 1);
  Vector3 k = pa;
  Vector3 measured = Vector3::zero;
  if (middle < sourceBones.size()) {
    k = input.GlobalRef(sourceBones[middle]).GetPosition();
    const Vector3 local = F.inverse().MultiplyPoint3x4(k);
    // Taking out the part along the limb leaves the sideways bend; this relies on RestDirection
    // having unit length.
    measured = local - RestDirection * Vector3::Dot(local, RestDirection);
  }
  const Vector3 s = SmoothBendAxis(pa, k, pe, S, dt, measured);

  Vector3 pole = F.MultiplyVector(s);
  pole = pole.sqrMagnitude() > 1e-6f ? pole.normalized() : F.MultiplyVector(DefaultBendAxis()).normalized();
  const Vector3 q0 = working.GlobalRef(TargetUpperBone).GetPosition();
  const Vector3 q1 = working.GlobalRef(TargetEndBone).GetPosition();
  const Vector3 bendAxis = Vector3::Cross(pole, q1 - q0).normalized();
  std::optional<ChainSlot> hint;
  if (IsLeg() && ChainMatrices.size() == 3) hint = ChainSlot{pole};

  // Soft reach: the target distance approaches the span at a 3-degree bend and never reaches it.
  if (LowerChainLength > 0.0f) {
    const Vector3 c0 = ChainMatrices[0].GetPosition();
    const Vector3 v = position - c0;
    const float d = v.magnitude();
    const float U = UpperChainLength;
    const float W = LowerChainLength;
    // Law of cosines at 10 and 3 degrees short of straight. With both parts 1 long, d10 is 1.9924
    // and d3 is 1.9993, so a target at distance 2 is pulled in to about 1.9970.
    const float d10 = std::sqrt(U * U + W * W + 2.0f * U * W * 0.9848077f);
    const float d3 = std::sqrt(U * U + W * W + 2.0f * U * W * 0.9986295f);
    // At d10 the curve yields d10 itself, so the target does not jump there; d3 > d10 also keeps
    // the divisor above zero.
    if (d > d10 && d3 > d10) {
      const float soft = d10 + (d3 - d10) * (1.0f - std::exp(-(d - d10) / (d3 - d10)));
      position = c0 + v * (soft / d);
    }
  }

  IterativeChainSolver::Solve(ChainSolve, ChainMatrices, bendAxis, ChainTarget(position, rotation),
                              hint ? &*hint : nullptr, *Options.ChainSettings);

  const auto& parents = TargetProfile->ParentIndices();
  for (int32_t i = start; i <= end; ++i) {
    const int bone = targetBones[static_cast<size_t>(i)];
    const int parent = parents[static_cast<size_t>(bone)];
    const Quaternion q = Quaternion::Inverse(MatrixUtil::ExtractRotation(working.GlobalRef(parent))) *
                         MatrixUtil::ExtractRotation(ChainMatrices[static_cast<size_t>(i - start)]);
    const Matrix4x4 L = working.LocalRef(bone);
    // Only the rotation changes; the kept local offset and scale preserve the bone lengths.
    working.SetLocalMatrix(bone, Matrix4x4::TRS(L.GetPosition(), q, MatrixUtil::ExtractScale(L)));
    // The next chain bone keeps its pre-solve global until its own turn.
    if (i < end) {
      working.UpdateGlobalsFromExcept(bone, targetBones[static_cast<size_t>(i + 1)]);
    } else {
      working.UpdateGlobalsFrom(bone);
    }
  }

  const int32_t e = IsLeg() ? GetEndBoneIndex() : TargetEndBone;
  const float y = working.GlobalRef(e).GetPosition().y;
  const float floor = std::fmax(Options.FloorHeight, TargetEndHeight);
  // With the floor at 0.08 and the end bone at 0.05 the depth is 0.03.
  FloorDepth = Options.ContactMode == LimbContactMode::Floor && floor > y ? floor - y : 0.0f;
}

// Weights the measured offset b by its size against the limb length, so a nearly straight limb,
// whose offset direction is unreliable, stays with its earlier axis.
Vector3 LimbSolveStateA::SmoothBendAxis(Vector3 a, Vector3 k, Vector3 e, BendAxisState& S, float dt,
                                        Vector3 b) const {
  const float U = (a - k).magnitude();
  const float W = (k - e).magnitude();
  const float m = b.magnitude();
  const Vector3 fallback = S.StableAxis.sqrMagnitude() > 1e-6f ? S.StableAxis.normalized() : DefaultBendAxis();
  Vector3 u = m > 1e-6f ? b / m : fallback;
  const Vector3 ref = S.SmoothedAxis.sqrMagnitude() > 1e-6f ? S.SmoothedAxis.normalized() : fallback;
  // Opposite axes count as the same one, so a joint passing through straight does not flip the
  // bend.
  if (Vector3::Dot(u, ref) < 0.0f) u = -u;

  // Below 0.5 % of the limb length the bend counts as none, above 4 % as clear.
  const float hi = 0.04f * (U + W);
  const float lo = 0.005f * (U + W);
  // For a limb length of 1, an offset of 0.02 gives c = 0.015 / 0.035 = 0.43 and D of about 0.39.
  // A zero-length limb has hi == lo and takes 0 instead of dividing by zero.
  const float c = hi == lo ? 0.0f : engine::Mathf::Clamp((m - lo) / (hi - lo), 0.0f, 1.0f);
  const float D = engine::Mathf::Clamp01(3.0f * c * c - 2.0f * c * c * c);

  if (S.HasAxis) {
    if (S.Confident && D < 0.5f) {
      S.Confident = false;
    } else if (!S.Confident && D > 0.8f) {
      S.Confident = true;
    }
    const Vector3 base = S.StableAxis.sqrMagnitude() > 1e-6f ? S.StableAxis.normalized() : fallback;
    Vector3 g = Vector3::Slerp(base, u, D);
    g = g.sqrMagnitude() < 1e-6f ? base : g.normalized();
    // The rate runs from 0.5 per second for no bend to 20 for a clear one; at dt = 1/60 that is a
    // step of about 0.8 % or 28 %.
    const float decay = std::exp(-(D * 19.5f + 0.5f) * dt);
    Vector3 smoothed = Vector3::Slerp(S.SmoothedAxis, g, 1.0f - decay);
    S.SmoothedAxis = smoothed.sqrMagnitude() < 1e-6f ? base : smoothed.normalized();
    if (S.Confident) S.StableAxis = S.SmoothedAxis;
    return S.SmoothedAxis;
  }
  // With no history to smooth from, the first call adopts its blended axis at once.
  const Vector3 g = Vector3::Slerp(fallback, u, D).normalized();
  S.SmoothedAxis = S.StableAxis = g;
  S.HasAxis = true;
  S.Confident = D >= 0.8f;
  return g;
}

// The second cross product covers a limb parallel to up: a rest direction of (0, -1, 0) gives (0,
// 0, 1).
Vector3 LimbSolveStateA::DefaultBendAxis() const {
  const Vector3 d = RestDirection.sqrMagnitude() < 1e-6f ? Vector3::forward : RestDirection.normalized();
  Vector3 x = Vector3::Cross(d, Vector3::up);
  if (x.sqrMagnitude() < 1e-6f) x = Vector3::Cross(d, Vector3::right);
  if (x.sqrMagnitude() < 1e-6f) return Vector3::forward;
  return x.normalized();
}

}  // namespace appweave
