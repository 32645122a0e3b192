// The position relaxation of IterativeChainSolver: a two-ended reaching relaxation (forward and
// backward sweeps in the manner of FABRIK, Aristidou and Lasenby 2011) with a smooth limit on the
// ends' steps, an optional bend-plane and joint-angle constraint, and averaged sweeps while the
// error is large.

#include <algorithm>
#include <cmath>
#include <span>

#include "app/pose/IterativeChainSolver.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {

using engine::Mathf;
using engine::Vector3;

// One chain's positions being relaxed, with the joint records that give lengths and bend normals.
struct Sweep {
  std::span<Vector3> pos;
  const std::vector<ChainJoint>& joints;
  bool useBendConstraints;
  float stepLimitFactor;
  float limit;

  int Count() const { return static_cast<int>(pos.size()); }
  Vector3& P(int i) const { return pos[static_cast<size_t>(i)]; }
  float Length(int i) const { return joints[static_cast<size_t>(i)].Length; }
  Vector3 BendNormal(int i) const { return joints[static_cast<size_t>(i)].BendNormal; }

  // Caps step where joints lie ahead of `from` along dir: a joint t ahead (t >= 0.02 fully,
  // smoothly below) limits the step to stepLimitFactor * t. Order matters: each joint blends from
  // the step the previous one left.
  float LimitStep(float step, Vector3 from, Vector3 dir, int first, int last, int stride) const {
    for (int j = first; j != last; j += stride) {
      const float t = Vector3::Dot(P(j) - from, dir);
      const float s = Mathf::Clamp(t / 0.02f, 0.0f, 1.0f);
      const float w = Mathf::Clamp((3.0f - 2.0f * s) * s * s, 0.0f, 1.0f);
      const float cap = Mathf::Max(t, 0.0f) * stepLimitFactor;
      step = step + (Mathf::Min(step, cap) - step) * w;
    }
    return step;
  }

  // Keeps joint k - 1 on the positive side of k's bend plane and at least `limit` from folding.
  void ConstrainPrevious(int k) const {
    if (k <= 0 || k >= Count() - 1) return;
    const Vector3 f = (P(k + 1) - P(k)).normalized();
    const Vector3 b = (P(k - 1) - P(k)).normalized();
    const Vector3 perp = Vector3::Cross(BendNormal(k), f);
    const float c = Vector3::Dot(f, b);
    if (Vector3::Dot(b, perp) < 0.0f || c > std::cos(limit)) {
      if (c > 0.0f) {
        P(k - 1) = P(k) + Length(k) * (std::sin(limit) * perp + std::cos(limit) * f);
      } else {
        P(k - 1) = P(k) - f * Length(k);
      }
    }
  }

  // The mirror image of ConstrainPrevious for joint k + 1.
  void ConstrainNext(int k) const {
    if (k <= 0 || k >= Count() - 1) return;
    const Vector3 f = (P(k - 1) - P(k)).normalized();
    const Vector3 b = (P(k + 1) - P(k)).normalized();
    const Vector3 perp = Vector3::Cross(BendNormal(k), f);
    const float c = Vector3::Dot(f, b);
    if (Vector3::Dot(b, perp) > 0.0f || c > std::cos(limit)) {
      if (c > 0.0f) {
        P(k + 1) = P(k) + Length(k + 1) * (std::cos(limit) * f - std::sin(limit) * perp);
      } else {
        P(k + 1) = P(k) - f * Length(k + 1);
      }
    }
  }

  // End toward the target, then every joint dragged after it toward the root (root not placed).
  void ReachForward(Vector3 target) const {
    const int last = Count() - 1;
    const Vector3 e = P(last);
    Vector3 dir = target - e;
    const float m = dir.magnitude();
    dir = static_cast<double>(m) > 0.00001 ? dir / m : Vector3::zero;
    P(last) += dir * LimitStep(m, e, dir, last, 0, -1);
    if (Count() < 3) return;
    for (int k = last - 1; k >= 1; --k) {
      const Vector3 d = (P(k) - P(k + 1)).normalized();
      P(k) = P(k + 1) + d * Length(k + 1);
      if (useBendConstraints) ConstrainPrevious(k);
    }
  }

  // Root back to rootTarget, then every joint pushed after it toward the end (end not placed).
  void ReachBackward(Vector3 rootTarget) const {
    const Vector3 r = P(0);
    Vector3 dir = rootTarget - r;
    const float m = dir.magnitude();
    dir = m > 0.0f ? dir / m : Vector3::zero;
    P(0) += dir * LimitStep(m, r, dir, 0, Count() - 1, 1);
    if (Count() < 3) return;
    for (int k = 1; k <= Count() - 2; ++k) {
      const Vector3 d = (P(k) - P(k - 1)).normalized();
      P(k) = P(k - 1) + d * Length(k);
      if (useBendConstraints) ConstrainNext(k);
    }
  }
};

// The normal of the plane through the root-to-target axis and the first joint off that axis.
Vector3 ComputeBendNormal(std::span<const Vector3> pos, Vector3 root, Vector3 target) {
  const Vector3 axis = (target - root).normalized();
  for (size_t i = 1; i < pos.size(); ++i) {
    const Vector3 c = Vector3::Cross(axis, (pos[i] - root).normalized());
    if (c.sqrMagnitude() > 0.0001f) return c.normalized();
  }
  return Vector3::up;
}

// The end placed at its bone's length from the joint before it, along its current direction.
Vector3 AttachedEnd(std::span<const Vector3> pos, const std::vector<ChainJoint>& joints) {
  const size_t last = pos.size() - 1;
  if (last == 0) return pos[0];
  return pos[last - 1] + (pos[last] - pos[last - 1]).normalized() * joints[last].Length;
}

bool AnyComponentDiffers(Vector3 a, Vector3 b) { return !(a.x == b.x && a.y == b.y && a.z == b.z); }

}  // namespace

int IterativeChainSolver::Relax(ChainSolveList& work, Vector3 target, const RelaxOptions& options) {
  auto& joints = work.Joints;
  const int n = work.JointCount();
  if (n == 0) return 0;
  const int last = n - 1;
  auto& pos = work.ScratchA;
  pos.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pos[static_cast<size_t>(i)] = joints[static_cast<size_t>(i)].Position;

  const Vector3 rootTarget = pos[0];
  float v = (pos[static_cast<size_t>(last)] - target).magnitude();
  const float tol = Mathf::Max(options.Tolerance, 0.0001f);
  if (!(v > tol) && !options.UseBendConstraints) return 0;

  if (options.UseBendConstraints) {
    const Vector3 normal = ComputeBendNormal(pos, rootTarget, target);
    for (int c = last; c >= 2; --c) {
      const Vector3 a =
          (pos[static_cast<size_t>(c)] - pos[static_cast<size_t>(c - 1)]).normalized();
      const Vector3 b =
          (pos[static_cast<size_t>(c - 2)] - pos[static_cast<size_t>(c - 1)]).normalized();
      joints[static_cast<size_t>(c - 1)].BendNormal =
          Vector3::Dot(normal, Vector3::Cross(a, b)) > 0.0f ? normal : -normal;
    }
  }

  const Vector3 shift = options.PreShiftWeight * (target - pos[static_cast<size_t>(last)]);
  for (Vector3& p : pos) p += shift;

  const Sweep sweep{pos, joints, options.UseBendConstraints, options.StepLimitFactor,
                    options.LimitRadians};
  const int budget = options.Iterations < 2 ? 1 : options.Iterations;
  int sweeps = 0;
  for (int k = 1;; ++k) {
    if (v > 1.0f && n > 3 && options.AveragePasses) {
      // Both sweeps from the same start, averaged: steadier while the chain is far off.
      auto& copy = work.ScratchB;
      copy.assign(pos.begin(), pos.end());
      const Sweep other{copy, joints, options.UseBendConstraints, options.StepLimitFactor,
                        options.LimitRadians};
      sweep.ReachForward(target);
      other.ReachBackward(rootTarget);
      for (size_t i = 0; i < pos.size(); ++i) pos[i] = (pos[i] + copy[i]) * 0.5f;
    } else {
      sweep.ReachForward(target);
      sweep.ReachBackward(rootTarget);
    }
    ++sweeps;
    // The backward sweep leaves the end where the forward sweep put it, on the target: measure the
    // end as it lands once re-attached to its neighbour (as after the loop), or the check sees no
    // error and stops with the last bone stretched.
    const float d = (AttachedEnd(pos, joints) - target).magnitude() + (pos[0] - rootTarget).magnitude();
    if (d > v || !(d > tol) || k + 1 >= budget) break;
    v = d;
  }

  if (AnyComponentDiffers(pos[0], rootTarget)) sweep.ReachBackward(rootTarget);
  if (n >= 2) pos[static_cast<size_t>(last)] = AttachedEnd(pos, joints);
  for (int i = 0; i < n; ++i) joints[static_cast<size_t>(i)].Position = pos[static_cast<size_t>(i)];
  return sweeps;
}

}  // namespace appweave
