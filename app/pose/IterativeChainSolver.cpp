/*
 * Solve swings the chain's matrices toward the target, copies the swung pose into the work record,
 * moves joints in that record, and turns the result back into rotations on the matrices. Three
 * joints are solved in closed form or straightened, and other counts go to Relax. The record has
 * to be filled after the swing, because the write-back compares its rest positions with its solved
 * ones. Each step reports whether it acted, and Solve uses these reports to decide whether the
 * matrices can stay as they are.
 */
#include "app/pose/IterativeChainSolver.h"

#include <cmath>

#include "app/foundation/Errors.h"
#include "app/foundation/MatrixUtil.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

bool ExactlyEqual(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// NaN is unequal to itself, so a plain == would report a difference even where both rotations hold
// NaN; here NaN against NaN counts as unchanged.
bool SameComponent(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Turns every matrix rigidly about pivot by r (translations included), keeping each scale.
void TurnAbout(std::span<Matrix4x4> matrices, Vector3 pivot, Quaternion r) {
  for (Matrix4x4& m : matrices) {
    m = Matrix4x4::TRS(pivot + r * (m.GetPosition() - pivot), r * m.rotation(), m.lossyScale());
  }
}

struct Alignment {
  Quaternion rotation = Quaternion::identity;
  bool applied = false;
};

// Swings the chain about its root until the root-to-end direction points at the target.
Alignment AlignChainToTarget(std::span<Matrix4x4> matrices, Vector3 target) {
  const Vector3 root = matrices.front().GetPosition();
  const Vector3 end = matrices.back().GetPosition();
  const Vector3 c = (end - root).normalized();
  const Vector3 t = (target - root).normalized();
  // An end lying on the root, as in a chain of one joint, gives no direction to swing; the negated
  // test also catches NaN.
  if (!(c.magnitude() > 0.0f) || ExactlyEqual(c, t)) return {};
  const Quaternion r = Quaternion::FromToRotation(c, t);
  if (r == Quaternion::identity) return {r, false};
  TurnAbout(matrices, root, r);
  return {r, true};
}

// Works from the root outward, since each joint is set one Length beyond the joint just placed.
// With lengths 2 and 3 and a target 10 away, the joints land 2 and 5 from the root and the end
// stays 5 short.
void StretchToward(ChainSolveList& work, Vector3 target) {
  auto& joints = work.Joints;
  const Vector3 dir = (target - joints[0].Position).normalized();
  for (size_t i = 1; i < joints.size(); ++i) {
    joints[i].Position = joints[i - 1].Position + dir * joints[i].Length;
  }
}

// Closed form for root, middle and end: the end goes onto the target (projected onto the bend
// plane when there is one), the middle joint onto the circle the law of cosines gives.
void SolveTwoBone(ChainSolveList& work, Vector3 target, Vector3 axis) {
  ChainJoint& j1 = work.Joints[1];
  ChainJoint& j2 = work.Joints[2];
  const Vector3 n = axis.normalized();
  const bool hasPlane = !(n == Vector3::zero);
  const Vector3 root = work.Joints[0].Position;
  const Vector3 mid = j1.Position;

  // The plane passes through the root, so a target 0.2 off the plane leaves the end 0.2 from the
  // target.
  const Vector3 onPlane = hasPlane ? target - n * Vector3::Dot(target - root, n) : target;
  j2.Position = onPlane;

  const float k = j1.Length;
  const float m = j2.Length;
  const float w = (onPlane - root).magnitude();
  float c = 1.0f;
  // c is the cosine of the angle at the root between the first bone and the line to the end. With
  // k = 3, m = 4 and w = 5 it is (25 + 9 - 16) / 30 = 0.6, which puts the middle joint 1.8 along h
  // and 2.4 off it. A zero k or w would divide by zero, so c then stays 1; the clamp keeps acos
  // defined when the three lengths form no triangle.
  if (!engine::Mathf::Approximately(0.0f, 2.0f * k * w)) {
    c = engine::Mathf::Clamp((w * w + k * k - m * m) / (2.0f * k * w), -1.0f, 1.0f);
  }
  const float theta = std::acos(c);

  Vector3 h = w > 0.0f ? (onPlane - root) / w : Vector3::zero;
  if (hasPlane) h = (h - n * Vector3::Dot(n, h)).normalized();
  const Vector3 u = hasPlane ? mid - n * Vector3::Dot(mid - root, n) : mid;
  const Vector3 l = Vector3::Project(u - root, h);

  const Vector3 b0 = hasPlane ? Vector3::Cross(n, h) : Vector3::zero;
  Vector3 bend;
  if (b0 == Vector3::zero) {
    // Without a plane the bend is square to h and up, whatever side the middle joint is on. Right
    // replaces up when h is within about 8 degrees of vertical, where the cross product is too
    // short to give a steady direction.
    const Vector3 f =
        std::fabs(Vector3::Dot(Vector3::up, h)) >= 0.99f ? Vector3::right : Vector3::up;
    bend = Vector3::Cross(h, f).normalized();
  } else {
    // Keep bending to the side on which the middle joint already lies.
    const Vector3 o = u - (root + l);
    float s = 1.0f;
    if (!(o == Vector3::zero) && hasPlane) {
      s = Vector3::Dot(n, Vector3::Cross(h, o));
      if (engine::Mathf::Approximately(0.0f, s)) s = 1.0f;
      s = s < 0.0f ? -1.0f : 1.0f;
    }
    bend = (b0 * s).normalized();
  }
  j1.Position = root + k * (std::sin(theta) * bend + c * h);
}

// Returns whether a solve was run, not whether a joint moved. The axis serves the closed form
// alone; Relax derives its own bend normals.
bool SolvePositions(ChainSolveList& work, const SolverSettings& settings, Vector3 target,
                    Vector3 axis) {
  const float d = (work.Joints.back().Position - target).magnitude();
  if (!settings.UseBendConstraints && d <= settings.Tolerance) return false;
  // Straightening is for chains of three joints; any other count goes to Relax even when the
  // target is out of reach. A target at exactly the full length is straightened too.
  if (work.JointCount() == 3) {
    if ((work.Joints[0].Position - target).sqrMagnitude() >= work.TotalLength * work.TotalLength) {
      StretchToward(work, target);
    } else {
      SolveTwoBone(work, target, axis);
    }
  } else {
    IterativeChainSolver::RelaxOptions options;
    options.Iterations = settings.Iterations;
    options.UseBendConstraints = settings.UseBendConstraints;
    options.AveragePasses = settings.AveragePasses;
    options.Tolerance = settings.Tolerance;
    options.LimitRadians = engine::Mathf::Clamp(settings.MinJointAngle, 0.0f, 90.0f) * 0.017453292f;
    options.StepLimitFactor = settings.StepLimitFactor;
    options.PreShiftWeight = settings.PreShiftWeight;
    IterativeChainSolver::Relax(work, target, options);
  }
  return true;
}

// Turns each middle joint about the line through its neighbours onto the pole side, keeping its
// distances to both neighbours.
bool ApplyPoleHint(ChainSolveList& work, Vector3 direction) {
  const Vector3 q0 = direction.normalized();
  auto& joints = work.Joints;
  const int count = work.JointCount();
  bool anyMoved = false;
  // Moving one joint shifts the lines its neighbours turn about, so the pass repeats until nothing
  // moves, at most once per joint in the chain.
  for (int sweep = 0; sweep < count; ++sweep) {
    bool moved = false;
    for (int j = 1; j + 1 < count; ++j) {
      const Vector3 p = joints[static_cast<size_t>(j - 1)].Position;
      const Vector3 x = joints[static_cast<size_t>(j + 1)].Position;
      Vector3& m = joints[static_cast<size_t>(j)].Position;
      const Vector3 d = (x - p).normalized();
      // q is the pole direction and r the joint's offset, both square to the neighbours' line.
      // With neighbours at (0, 0, 0) and (2, 0, 0) and the pole along z, a joint at (1, 1, 0)
      // moves to (1, 0, 1).
      const Vector3 q = (q0 - d * Vector3::Dot(q0, d)).normalized();
      const Vector3 r = (m - p) - d * Vector3::Dot(m - p, d);
      const Vector3 delta = q * r.magnitude() - r;
      if (delta.sqrMagnitude() >= 1.0000001e-6f) {
        m += delta;
        moved = true;
      }
    }
    if (!moved) return anyMoved;
    anyMoved = true;
  }
  return true;
}

Vector3 MatrixAxis(const Matrix4x4& m, int axis) {
  switch (axis) {
    case 0:
      return MatrixUtil::AxisX(m);
    case 1:
      return MatrixUtil::AxisY(m);
    case 2:
      return MatrixUtil::AxisZ(m);
    default:
      return Vector3::forward;
  }
}

// Turns the chain about the root-to-target line so that one axis of the end matches the target's.
bool TwistToTarget(const ChainSolveList& work, std::span<Matrix4x4> matrices, int axis,
                   const Matrix4x4& target) {
  const Matrix4x4& end = matrices[static_cast<size_t>(work.Joints.back().Index)];
  const Vector3 root = matrices[static_cast<size_t>(work.Joints.front().Index)].GetPosition();
  const Vector3 n = (target.GetPosition() - root).normalized();
  const Vector3 a = MatrixAxis(end, axis);
  const Vector3 b = MatrixAxis(target, axis);
  // For unit n this double product strips from a its part along n. u and v are thus both square to
  // the root-to-target line, and the turn between them, unless they are opposite, runs about it.
  // An axis lying on that line leaves u at zero and makes no twist.
  const Vector3 u = Vector3::Cross(Vector3::Cross(n, a), n);
  const Vector3 v = Vector3::Cross(Vector3::Cross(n, b), n);
  if (!(u.magnitude() > 0.0f) || ExactlyEqual(u, v)) return false;
  const Quaternion q = Quaternion::FromToRotation(u, v);
  if (q == Quaternion::identity) return false;
  TurnAbout(matrices, root, q);
  return true;
}

void WriteBackRotations(const ChainSolveList& work, std::span<Matrix4x4> matrices) {
  const auto& joints = work.Joints;
  for (size_t i = 1; i < joints.size(); ++i) {
    const ChainJoint& previous = joints[i - 1];
    // A bone's direction is set by the joint at its start, so the turn goes to the previous joint.
    // The last joint starts no bone and gets its rotation in Solve instead.
    Matrix4x4& m = matrices[static_cast<size_t>(previous.Index)];
    const Vector3 before = (joints[i].RestPosition - previous.RestPosition).normalized();
    const Vector3 after = (joints[i].Position - previous.Position).normalized();
    const Quaternion turn = Quaternion::FromToRotation(before, after);
    m = Matrix4x4::TRS(m.GetPosition(), turn * m.rotation(), m.lossyScale());
  }
}

}  // namespace

bool IterativeChainSolver::Solve(ChainSolveList& work, std::span<Matrix4x4> matrices,
                                 const std::optional<Vector3>& bendAxis, const ChainTarget& target,
                                 const ChainSlot* pole, const SolverSettings& settings) {
  if (matrices.empty()) throw IndexError("IterativeChainSolver::Solve: the chain has no joints");
  const Alignment aligned = AlignChainToTarget(matrices, target.Position);

  Vector3 axis = Vector3::zero;
  std::optional<engine::Plane> plane;
  if (bendAxis) {
    // The axis has to turn with the chain, or the plane would no longer fit the joints recorded
    // below.
    axis = aligned.rotation * *bendAxis;
    engine::Plane p;
    p.normal = axis.normalized();
    p.distance = -Vector3::Dot(p.normal, matrices.front().GetPosition());
    plane = p;
  }

  work.Clear();
  for (const Matrix4x4& m : matrices) work.AddJoint(m, plane);

  const bool solved = SolvePositions(work, settings, target.Position, axis);
  const bool poled = pole != nullptr && ApplyPoleHint(work, pole->Direction);
  bool twisted = false;
  if (settings.MatchTargetTwist) {
    const Matrix4x4 t = Matrix4x4::TRS(target.Position, target.Rotation, Vector3::one);
    twisted = TwistToTarget(work, matrices, settings.TwistAxis, t);
  }

  const size_t e = static_cast<size_t>(work.Joints.back().Index);
  const Matrix4x4 end = matrices[e];
  const Quaternion endRotation = end.rotation();
  if (!aligned.applied && !solved && !poled && !twisted &&
      SameComponent(endRotation.x, target.Rotation.x) &&
      SameComponent(endRotation.y, target.Rotation.y) &&
      SameComponent(endRotation.z, target.Rotation.z) &&
      SameComponent(endRotation.w, target.Rotation.w)) {
    return false;
  }
  matrices[e] = Matrix4x4::TRS(end.GetPosition(), target.Rotation, end.lossyScale());
  WriteBackRotations(work, matrices);
  return true;
}

}  // namespace appweave
