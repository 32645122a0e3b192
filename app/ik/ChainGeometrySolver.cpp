// The iteration of the chain fit: Levenberg-Marquardt with the damping rules of the hand pose fit
// (start 0.001, x0.3 on an accepted step down to 1e-6, x5 on a rejected one, x10 on a failed
// factor, give up above 1e6).
#include "app/ik/ChainGeometrySolver.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/Errors.h"
#include "app/ik/ChainGeometryMath.h"
#include "app/ik/ChainGeometrySolverHost.h"

namespace appweave {
namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kLambdaStart = 0.001f;
constexpr float kLambdaMin = 1e-6f;
constexpr float kLambdaMax = 1000000.0f;
constexpr float kProbeStep = 0.05f;   // degrees
constexpr float kProbeScale = 20.0f;  // 1 / kProbeStep
// How close to a bound a parameter must be to count as resting on it.
constexpr float kBoundSlack = 0.0001f;

// Protects the fixed-size arrays before the loops index them. Callers that use no points pass m =
// 0.
void CheckSizes(int32_t n, int32_t m) {
  if (n < 0 || n > ChainGeometrySolver::kParams || m < 0 || m > ChainGeometrySolver::kPoints) {
    throw IndexError("chain geometry solver: at most 5 parameters and 3 points");
  }
}

}  // namespace

// Improves Params in place and returns the squared error at the final values. Params, the bounds
// and Targets must be set beforehand. At the top of each round Points, Axes and Pivots have to
// belong to the current Params, because the Jacobian is built from them; each branch below
// restores that before looping.
float ChainGeometrySolver::Fit(int32_t iterations) {
  Evaluate(Params, Points);
  if (iterations > 0) {
    float e = Error(Points);
    float lambda = kLambdaStart;
    for (int32_t left = iterations; left > 0; --left) {
      // Failed factorisations and rejected steps use up iterations too.
      ++IterationCount;
      ComputeJacobian();
      if (!SolveStep(kParams, kPoints, lambda)) {
        // Stronger damping enlarges the diagonal, which brings the matrix closer to one that can
        // be factored.
        lambda *= 10.0f;
        if (lambda > kLambdaMax) break;
        Evaluate(Params, Points);
        continue;
      }
      const float moved = ApplyStep(kParams);
      Evaluate(TrialParams, Points);
      const float trial = Error(Points);
      // A NaN trial error fails this test and is treated as a rejected step.
      if (e > trial) {
        // Points already holds the evaluation of TrialParams, so the next round needs no new one.
        Params = TrialParams;
        lambda = std::max(lambda * 0.3f, kLambdaMin);
        // Stops when the summed parameter change or the gain in error is negligible; the accepted
        // step is kept.
        if (moved < 0.01f || e - trial < 1e-12f) break;
        e = trial;
      } else {
        lambda *= 5.0f;
        // The trial left Points at the rejected parameters, so they are evaluated again for the
        // old ones.
        Evaluate(Params, Points);
        if (lambda > kLambdaMax) break;
      }
    }
  }
  Evaluate(Params, Points);
  return Error(Points);
}

void ChainGeometrySolver::Evaluate(const Params5& params, Points3& out) {
  if (ThumbMode) {
    EvaluateThumb(params, out);
  } else {
    EvaluateFinger(params, out);
  }
}

void ChainGeometrySolver::ComputeJacobian() {
  if (ThumbMode) {
    ThumbJacobian();
  } else {
    FingerJacobian();
  }
}

// Solves the damped normal equations for the step and leaves it in StepVector. Returns false when
// the matrix cannot be factored, in which case StepVector holds no usable step.
bool ChainGeometrySolver::SolveStep(int32_t n, int32_t m, double lambda) {
  CheckSizes(n, m);
  for (int32_t a = 0; a < n; ++a) {
    StepVector[a] = 0.0;
    for (int32_t b = 0; b <= a; ++b) NormalMatrix[a][b] = 0.0;
  }
  // J^T J (lower triangle) and -J^T r, one row of J per point coordinate.
  for (int32_t p = 0; p < m; ++p) {
    for (int32_t c = 0; c < 3; ++c) {
      const double r = static_cast<double>(Points[p][c]) - static_cast<double>(Targets[p][c]);
      // Each point takes 15 floats, five per coordinate: the y row of point 1 starts at 15 + 5 =
      // 20.
      const float* row = &Jacobian[static_cast<size_t>(p * 15 + c * 5)];
      for (int32_t a = 0; a < n; ++a) {
        const double ja = row[a];
        StepVector[a] -= r * ja;
        for (int32_t b = 0; b <= a; ++b) NormalMatrix[a][b] += static_cast<double>(row[b]) * ja;
      }
    }
  }
  // Damping is proportional to each diagonal entry, so it adapts to the parameter's scale. The
  // floor gives a parameter that moves no point a small positive diagonal instead of zero.
  for (int32_t a = 0; a < n; ++a) NormalMatrix[a][a] += std::max(NormalMatrix[a][a], 1e-12) * lambda;
  // Comes after the damping, so that a frozen diagonal stays exactly 1, and before the
  // factorisation, so that the solve sees the frozen rows.
  FreezeBoundParams(n);
  if (!ChainGeometrySolverHost::CholeskyFactor(NormalMatrix, n, SavedDiagonal)) return false;
  ChainGeometrySolverHost::CholeskySolve(NormalMatrix, n, StepVector);
  return true;
}

// StepVector still holds the negative gradient here, so its sign tells which way a parameter is
// pulled. One that rests on a bound and is pulled outward gets an identity row and a zero right
// side: its step solves to 0 and the others are solved as if it were fixed.
void ChainGeometrySolver::FreezeBoundParams(int32_t n) {
  CheckSizes(n, 0);
  for (int32_t i = 0; i < n; ++i) {
    const float x = Params[i];
    const bool outwardAtMin = x - MinBounds[i] <= kBoundSlack && StepVector[i] < 0.0;
    const bool outwardAtMax = MaxBounds[i] - x <= kBoundSlack && StepVector[i] > 0.0;
    if (!outwardAtMin && !outwardAtMax) continue;
    // Only the lower triangle is filled, so row i left of the diagonal and column i below it
    // together cover all couplings of parameter i.
    for (int32_t b = 0; b < i; ++b) NormalMatrix[i][b] = 0.0;
    for (int32_t a = i + 1; a < n; ++a) NormalMatrix[a][i] = 0.0;
    NormalMatrix[i][i] = 1.0;
    StepVector[i] = 0.0;
  }
}

float ChainGeometrySolver::ApplyStep(int32_t n) {
  CheckSizes(n, 0);
  float moved = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float x = static_cast<float>(StepVector[i]) + Params[i];
    TrialParams[i] = x < MinBounds[i] ? MinBounds[i] : (x > MaxBounds[i] ? MaxBounds[i] : x);
    // Measured after the clamp, so a parameter held at its bound adds nothing to the movement Fit
    // tests.
    moved += std::fabs(TrialParams[i] - Params[i]);
  }
  return moved;
}

void ChainGeometrySolver::SetRotationColumn(int32_t j, int32_t p, bool enabled) {
  // A point turning about an axis moves by axis x (point - pivot) per radian; the factor makes
  // that per degree, the unit of the parameters. Disabled columns are written as zero to replace
  // values from an earlier round.
  const engine::Vector3 column =
      enabled ? engine::Vector3::Cross(Axes[j], Points[p] - Pivots[j]) * kDegToRad : engine::Vector3::zero;
  SetJacobianColumn(j, p, column);
}

void ChainGeometrySolver::SetJacobianColumn(int32_t j, int32_t p, engine::Vector3 column) {
  if (j < 0 || j >= kParams || p < 0 || p >= kPoints) {
    throw IndexError("chain geometry solver: no Jacobian column for that parameter and point");
  }
  // Same layout as SolveStep reads: parameter 3 of point 1 goes to 18, 23 and 28.
  const auto base = static_cast<size_t>(p * 15 + j);
  Jacobian[base] = column.x;
  Jacobian[base + 5] = column.y;
  Jacobian[base + 10] = column.z;
}

// Forward differences for parameters first to last - 1: each is moved by 0.05 degrees and the
// shift of the points is multiplied by 20. Points must already hold the evaluation of Params.
// TrialParams serves as scratch space, which ApplyStep later refills.
void ChainGeometrySolver::ProbeColumns(int32_t first, int32_t last) {
  // The probes overwrite the axes and pivots; those of Params come back afterwards (the same
  // values an evaluation of Params would give again).
  const auto axes = Axes;
  const auto pivots = Pivots;
  for (int32_t j = first; j < last; ++j) {
    TrialParams = Params;
    TrialParams[j] += kProbeStep;
    Evaluate(TrialParams, ProbePoints);
    for (int32_t p = 0; p < kPoints; ++p) {
      SetJacobianColumn(j, p, (ProbePoints[p] - Points[p]) * kProbeScale);
    }
  }
  Axes = axes;
  Pivots = pivots;
}

void ChainGeometrySolver::HingeColumns(int32_t first) {
  for (int32_t j = first; j < kParams; ++j) {
    // A hinge moves only the points beyond it: hinge 3 moves points 1 and 2, hinge 4 only point 2.
    for (int32_t p = 0; p < kPoints; ++p) SetRotationColumn(j, p, p >= j - 2);
  }
}

// Places the last two points from the root rotation q0. The caller must have filled out[0], as the
// middle joint pivots there.
void ChainGeometrySolver::EvaluateHinges(engine::Quaternion q0, const HingeJoints& joints, float middle, float distal,
                                         Points3& out) {
  const engine::Quaternion q1 = q0 * joints.MiddleRest;
  Pivots[3] = out[0];
  // Taken before the bend is applied; a rotation leaves its own axis unchanged, so the bent frame
  // would give the same axis.
  Axes[3] = q1 * joints.MiddleAxis;
  const engine::Quaternion q1Bent = q1 * ChainGeometryMath::AngleAxis(joints.MiddleAxis, middle);
  out[1] = out[0] + q1Bent * joints.MiddleSegment;

  const engine::Quaternion q2 = q1Bent * joints.DistalRest;
  Pivots[4] = out[1];
  Axes[4] = q2 * joints.DistalAxis;
  const engine::Quaternion q2Bent = q2 * ChainGeometryMath::AngleAxis(joints.DistalAxis, distal);
  out[2] = out[1] + q2Bent * joints.DistalSegment;
}

void ChainGeometrySolver::PointsFromRotations(const std::array<engine::Vector3, kPoints>& segments,
                                              engine::Quaternion qr, engine::Quaternion qm, engine::Quaternion qd,
                                              Points3& out) {
  // Each rotation is relative to its parent, so they accumulate along the chain, with the root
  // joint at the origin.
  const engine::Quaternion rm = qr * qm;
  out[0] = qr * segments[0];
  out[1] = out[0] + rm * segments[1];
  out[2] = out[1] + (rm * qd) * segments[2];
}

// Sets Targets from the incoming rotations and Points from the guesses. A result of -1 means there
// is nothing to fit, and ConvergedAtStart tells whether the guesses were already close enough; a
// real error is a sum of squares and cannot be negative.
float ChainGeometrySolver::StartFit(const std::array<engine::Vector3, kPoints>& segments, float length,
                                    int32_t iterations, const ChainRotations& incoming, const ChainRotations& guesses) {
  IterationCount = 0;
  ConvergedAtStart = false;
  if (iterations < 1) return -1.0f;
  PointsFromRotations(segments, incoming.Root, incoming.Middle, incoming.Distal, Targets);
  PointsFromRotations(segments, guesses.Root, guesses.Middle, guesses.Distal, Points);
  const float e0 = Error(Points);
  if (WithinTolerance(kPoints, e0, length)) {
    ConvergedAtStart = true;
    return -1.0f;
  }
  return e0;
}

float ChainGeometrySolver::SumSquaredDistance(std::span<const engine::Vector3> a, std::span<const engine::Vector3> b,
                                              int32_t n) {
  // Must come before the casts, which would turn a negative n into a huge size.
  if (n <= 0) return 0.0f;
  if (static_cast<size_t>(n) > a.size() || static_cast<size_t>(n) > b.size()) {
    throw IndexError("chain geometry solver: fewer points than the error asks for");
  }
  float sum = 0.0f;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) sum += (a[i] - b[i]).sqrMagnitude();
  return sum;
}

bool ChainGeometrySolver::WithinTolerance(int32_t n, float error, float chainLength) {
  const float allowed = kToleranceFraction * chainLength;
  // Compares squares, so no root is needed: three points with an allowed distance of 0.1 pass up
  // to a sum of 0.03. A NaN error does not pass.
  return static_cast<float>(n) * (allowed * allowed) >= error;
}

float ChainGeometrySolver::Error(const Points3& points) const { return SumSquaredDistance(points, Targets, kPoints); }

}  // namespace appweave
