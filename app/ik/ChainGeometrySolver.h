// `ChainGeometrySolver`: fits the five joint angles of one three-bone chain (a finger or the thumb)
// so that the chain's middle joint, distal joint and tip come as close as possible to three target
// points, each angle kept inside its bounds. Damped least squares (Levenberg-Marquardt) on the sum
// of squared point distances: a Jacobian partly analytic (rotation columns) and partly by forward
// differences, a Cholesky solve of the 5 x 5 normal equations in double precision, and an active
// set that freezes a parameter sitting on a bound while the gradient pushes it outward.
//
// Finger mode: parameters (root flexion, spread, twist, middle angle, distal angle). Thumb mode:
// (root rotation vector x, y, z, middle angle, distal angle). Degrees throughout; positions are
// relative to the chain's root joint in the frame of the root bone's parent.
//
// The buffers are members of fixed size, so a fit never allocates; everything but the normal
// matrix and the step is single precision. One solver belongs to one ChainGeometrySolverHost and
// is reused for every chain; it is not re-entrant (every fit overwrites every buffer). The buffers
// are public: they are the fit's whole state, read back by callers and tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "app/ik/ChainGeometryParams.h"
#include "app/ik/FingerChainShape.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ChainGeometrySolver {
 public:
  static constexpr int kParams = 5;
  static constexpr int kPoints = 3;
  // A chain fits when its squared error is at most 3 (0.005 L)^2: half a percent of its length.
  static constexpr float kToleranceFraction = 0.005f;

  using Points3 = std::array<engine::Vector3, kPoints>;
  using Params5 = std::array<float, kParams>;

  // ---- the fit ----
  // Points = Evaluate(Params); then up to `iterations` damped steps (none when <= 0); returns the
  // final error E(Points), Points holding the chain points under Params.
  float Fit(int32_t iterations);
  // The chain points under params (and, as a side effect, Axes and Pivots), by the current mode.
  void Evaluate(const Params5& params, Points3& out);
  // The Jacobian at Params. Points, Axes and Pivots must be those of Params (Fit keeps them so);
  // they are left so.
  void ComputeJacobian();
  // Builds and solves the damped normal equations (n parameters, m points, damping lambda): false
  // when the Cholesky factor fails. StepVector then holds the step in degrees.
  bool SolveStep(int32_t n, int32_t m, double lambda);
  // TrialParams = Params + step, clamped to the bounds; returns the summed |change| taken.
  float ApplyStep(int32_t n);
  // Zeroes the row and column (diagonal 1, step 0) of each parameter on a bound whose gradient
  // points outward.
  void FreezeBoundParams(int32_t n);
  // Jacobian entries of point p for parameter j: cross(Axes[j], Points[p] - Pivots[j]) per degree
  // when enabled, zero otherwise.
  void SetRotationColumn(int32_t j, int32_t p, bool enabled);
  void SetJacobianColumn(int32_t j, int32_t p, engine::Vector3 column);
  // Sum over the first n pairs of the squared distance, accumulated in order; 0 for n <= 0.
  static float SumSquaredDistance(std::span<const engine::Vector3> a, std::span<const engine::Vector3> b, int32_t n);
  // n (0.005 L)^2 >= error.
  static bool WithinTolerance(int32_t n, float error, float chainLength);

  // ---- finger mode ----
  // Writes the three output rotations: the fitted ones when the fit lowered the error below the
  // guesses', else the guesses (which already obey the root's twist and flexion limits and the
  // middle and distal ranges). mirror is set for the right hand.
  void SolveFinger(const FingerChainShape& shape, const ChainGeometryParams& params, bool mirror, int32_t iterations,
                   engine::Quaternion& outRoot, engine::Quaternion qr, engine::Quaternion qm, engine::Quaternion qd,
                   engine::Quaternion gr, engine::Quaternion gm, engine::Quaternion gd, engine::Quaternion& outMiddle,
                   engine::Quaternion& outDistal);
  void EvaluateFinger(const Params5& p, Points3& out);
  static void FingerPointsFromRotations(const FingerChainShape& shape, engine::Quaternion qr, engine::Quaternion qm,
                                        engine::Quaternion qd, Points3& out);
  void FingerJacobian();
  void SetFingerBounds(const ChainGeometryParams& params, bool mirror, float spread, float twist, float bend);
  struct ChainRotations {
    engine::Quaternion Root;
    engine::Quaternion Middle;
    engine::Quaternion Distal;
  };
  static ChainRotations FingerRotationsFromParams(const FingerChainShape& shape, const Params5& p);

  // ---- thumb mode ----
  // As SolveFinger; n is the bend-plane normal (ChainGeometrySolverHost::ThumbPlaneNormal). The
  // thumb limits are never mirrored.
  void SolveThumb(const ThumbChainShape& shape, const ChainGeometryParams& params, int32_t iterations,
                  engine::Quaternion& outRoot, engine::Quaternion& outMiddle, engine::Quaternion qr,
                  engine::Quaternion qm, engine::Quaternion qd, engine::Quaternion gr, engine::Quaternion gm,
                  engine::Quaternion gd, engine::Vector3 n, engine::Quaternion& outDistal);
  void EvaluateThumb(const Params5& p, Points3& out);
  static void ThumbPointsFromRotations(const ThumbChainShape& shape, engine::Quaternion qr, engine::Quaternion qm,
                                       engine::Quaternion qd, Points3& out);
  void ThumbJacobian();
  void SetThumbBounds(const ChainGeometryParams& params);
  static ChainRotations ThumbRotationsFromParams(const ThumbChainShape& shape, const Params5& p,
                                                 engine::Vector3 middleAxis, engine::Vector3 distalAxis);

  int32_t GetIterationCount() const { return IterationCount; }
  void SetIterationCount(int32_t value) { IterationCount = value; }
  bool GetConvergedAtStart() const { return ConvergedAtStart; }
  void SetConvergedAtStart(bool value) { ConvergedAtStart = value; }

  // ---- buffers ----
  Points3 Points{};   // chain points under the current parameters
  Points3 Targets{};  // target points
  std::array<engine::Vector3, kParams> Axes{};    // rotation axis per parameter (last evaluation)
  std::array<engine::Vector3, kParams> Pivots{};  // point each parameter rotates about
  // 9 x 5: d(point p, coordinate c) / d(parameter j) per degree at p * 15 + c * 5 + j.
  std::array<float, kPoints * 3 * kParams> Jacobian{};
  // Lower triangle of the damped normal matrix, overwritten by its Cholesky factor.
  std::array<std::array<double, kParams>, kParams> NormalMatrix{};
  std::array<double, kParams> StepVector{};     // right-hand side, then the solved step
  std::array<double, kParams> SavedDiagonal{};  // diagonal just before factoring
  Params5 Params{};
  Params5 TrialParams{};
  Params5 MinBounds{};
  Params5 MaxBounds{};
  FingerChainShape FingerShape{};
  ThumbChainShape ThumbShape{};
  engine::Vector3 ThumbMiddleAxis;
  engine::Vector3 ThumbDistalAxis;
  bool ThumbMode = false;
  int32_t IterationCount = 0;     // iterations started in the last fit
  bool ConvergedAtStart = false;  // the last fit's guesses were already within tolerance
  Points3 ProbePoints{};          // chain points of a finite-difference probe

 private:
  // Forward differences of parameters first .. last - 1 (step 0.05 degrees).
  void ProbeColumns(int32_t first, int32_t last);
  // Rotation columns of the hinge-like parameters first .. 4, each moving only the points after its
  // joint (parameter j moves point p when p >= j - 2).
  void HingeColumns(int32_t first);
  float Error(const Points3& points) const;

  // The middle and distal joints of a chain, hinges about their axes.
  struct HingeJoints {
    engine::Quaternion MiddleRest;
    engine::Vector3 MiddleAxis;
    engine::Vector3 MiddleSegment;
    engine::Quaternion DistalRest;
    engine::Vector3 DistalAxis;
    engine::Vector3 DistalSegment;
  };
  // From the root bone's rotation q0 (the root point already in out[0]): points 1 and 2 and the
  // hinges' axes and pivots (parameters 3 and 4).
  void EvaluateHinges(engine::Quaternion q0, const HingeJoints& joints, float middle, float distal, Points3& out);
  // The chain points of three local rotations over the three segments.
  static void PointsFromRotations(const std::array<engine::Vector3, kPoints>& segments, engine::Quaternion qr,
                                  engine::Quaternion qm, engine::Quaternion qd, Points3& out);
  // The start of a chain fit: the record reset, Targets from the incoming rotations and Points from
  // the guesses. Returns the guesses' error, or a negative value when no fit is to run (no
  // iterations, or the guesses already within tolerance, which ConvergedAtStart then says).
  float StartFit(const std::array<engine::Vector3, kPoints>& segments, float length, int32_t iterations,
                 const ChainRotations& incoming, const ChainRotations& guesses);

  // What every finger evaluation derives from the shape alone (the spread axis, and the first two
  // parameters' axes), kept for the shape it was derived from: a fit evaluates one shape many times.
  struct FingerConstants {
    engine::Quaternion RootRest;
    engine::Vector3 RootDirection;
    engine::Vector3 RootAxis;
    engine::Vector3 SpreadAxis;
    engine::Vector3 FlexionAxisOut;
    engine::Vector3 SpreadAxisOut;
    bool Valid = false;
  };
  const FingerConstants& FingerConstantsOf(const FingerChainShape& shape);
  FingerConstants fingerConstants_;
};

}  // namespace appweave
