// Thumb mode of the chain fit: the root joint free in all three directions (a rotation vector
// bounded to +-180 per component), the middle and distal joints hinges about the bend plane's
// normal made perpendicular to each bone.
#include "app/ik/ChainGeometryMath.h"
#include "app/ik/ChainGeometrySolver.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;
using CGM = ChainGeometryMath;

// Fits a thumb's three joint rotations through five parameters, a root rotation vector and two
// hinge angles. SolveThumb turns the starting rotations into parameters, runs Fit on them, and
// turns the result back into rotations only if the error fell. SetThumbBounds, EvaluateThumb and
// ThumbJacobian supply the thumb's limits, points and derivative columns. They share the solver's
// fields, so the shape, axes and bounds must be set before Fit runs.
void ChainGeometrySolver::ThumbPointsFromRotations(const ThumbChainShape& shape, Quaternion qr, Quaternion qm,
                                                   Quaternion qd, Points3& out) {
  PointsFromRotations({shape.RootSegment, shape.MiddleSegment, shape.DistalSegment}, qr, qm, qd, out);
}

// Builds the root rotation by the same formula as ThumbRotationsFromParams; the two must stay in
// step, or the rotations handed back would not be those whose points were fitted.
void ChainGeometrySolver::EvaluateThumb(const Params5& p, Points3& out) {
  const ThumbChainShape& s = ThumbShape;
  const Quaternion q0 = s.RootRest * CGM::FromRotationVector({p[0], p[1], p[2]});
  Pivots[0] = Pivots[1] = Pivots[2] = Vector3::zero;
  Axes[0] = {1.0f, 0.0f, 0.0f};
  Axes[1] = {0.0f, 1.0f, 0.0f};
  Axes[2] = {0.0f, 0.0f, 1.0f};
  out[0] = q0 * s.RootSegment;
  EvaluateHinges(q0, {s.MiddleRest, ThumbMiddleAxis, s.MiddleSegment, s.DistalRest, ThumbDistalAxis, s.DistalSegment},
                 p[3], p[4], out);
}

void ChainGeometrySolver::ThumbJacobian() {
  // The two hinges occupy columns 3 and 4. Columns 0 to 2 are handled apart because, once the
  // rotation vector is not zero, changing one component is no longer a plain turn about that
  // component's axis.
  HingeColumns(3);
  ProbeColumns(0, 3);
}

void ChainGeometrySolver::SetThumbBounds(const ChainGeometryParams& params) {
  for (int32_t i = 0; i < 3; ++i) {
    MinBounds[i] = -180.0f;
    MaxBounds[i] = 180.0f;
  }
  MinBounds[3] = params.GetThumbJointMin(2);
  MaxBounds[3] = params.GetThumbJointMax(2);
  MinBounds[4] = params.GetThumbJointMin(3);
  MaxBounds[4] = params.GetThumbJointMax(3);
}

ChainGeometrySolver::ChainRotations ChainGeometrySolver::ThumbRotationsFromParams(const ThumbChainShape& shape,
                                                                                  const Params5& p,
                                                                                  Vector3 middleAxis,
                                                                                  Vector3 distalAxis) {
  return {shape.RootRest * CGM::FromRotationVector({p[0], p[1], p[2]}),
          shape.MiddleRest * CGM::AngleAxis(middleAxis, p[3]), shape.DistalRest * CGM::AngleAxis(distalAxis, p[4])};
}

void ChainGeometrySolver::SolveThumb(const ThumbChainShape& shape, const ChainGeometryParams& params,
                                     int32_t iterations, Quaternion& outRoot, Quaternion& outMiddle, Quaternion qr,
                                     Quaternion qm, Quaternion qd, Quaternion gr, Quaternion gm, Quaternion gd,
                                     Vector3 n, Quaternion& outDistal) {
  outRoot = gr;
  outMiddle = gm;
  outDistal = gd;
  const Vector3 middleAxis = CGM::RejectNormalized(n, shape.MiddleDirection);
  const Vector3 distalAxis = CGM::RejectNormalized(n, shape.DistalDirection);
  const float e0 = StartFit({shape.RootSegment, shape.MiddleSegment, shape.DistalSegment}, shape.Length, iterations,
                            {qr, qm, qd}, {gr, gm, gd});
  // A negative start value ends the solve here, with the outputs already holding gr, gm and gd.
  if (e0 < 0.0f) return;

  ThumbMode = true;
  ThumbShape = shape;
  ThumbMiddleAxis = middleAxis;
  ThumbDistalAxis = distalAxis;
  SetThumbBounds(params);
  // Undoes the RootRest factor that EvaluateThumb applies, so the fit starts from the pose gr
  // describes.
  const Vector3 root = CGM::ToRotationVector(CGM::Canonical(CGM::Conjugate(shape.RootRest) * gr));
  Params = {CGM::ClampAngle(root.x, -180.0f, 180.0f), CGM::ClampAngle(root.y, -180.0f, 180.0f),
            CGM::ClampAngle(root.z, -180.0f, 180.0f),
            CGM::ClampAngle(CGM::HingeAngle(gm, shape.MiddleRest, middleAxis), MinBounds[3], MaxBounds[3]),
            CGM::ClampAngle(CGM::HingeAngle(gd, shape.DistalRest, distalAxis), MinBounds[4], MaxBounds[4])};

  const float e = Fit(iterations);
  // A tie or a NaN error fails this test and leaves the starting rotations in the outputs.
  if (e < e0) {
    const ChainRotations r = ThumbRotationsFromParams(shape, Params, middleAxis, distalAxis);
    outRoot = r.Root;
    outMiddle = r.Middle;
    outDistal = r.Distal;
  }
}

}  // namespace appweave
