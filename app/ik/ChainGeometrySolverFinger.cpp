// Finger mode of the chain fit: the root joint as flexion, spread and twist, the middle and distal
// joints as hinges about the shape's bend axes.
#include <algorithm>
#include <cmath>

#include "app/ik/ChainGeometryMath.h"
#include "app/ik/ChainGeometrySolver.h"

namespace appweave {

using engine::Quaternion;
using engine::Vector3;
using CGM = ChainGeometryMath;

void ChainGeometrySolver::FingerPointsFromRotations(const FingerChainShape& shape, Quaternion qr, Quaternion qm,
                                                    Quaternion qd, Points3& out) {
  PointsFromRotations({shape.RootSegment, shape.MiddleSegment, shape.DistalSegment}, qr, qm, qd, out);
}

// The comparison is exact and covers just the shape fields that the derived axes depend on, so
// segments and hinges may differ without a recalculation. The result refers to the one cached
// member: a call with another root overwrites what an earlier reference shows.
const ChainGeometrySolver::FingerConstants& ChainGeometrySolver::FingerConstantsOf(const FingerChainShape& shape) {
  FingerConstants& c = fingerConstants_;
  const auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  if (c.Valid && same(c.RootDirection, shape.RootDirection) && same(c.RootAxis, shape.RootAxis) &&
      c.RootRest.x == shape.RootRest.x && c.RootRest.y == shape.RootRest.y && c.RootRest.z == shape.RootRest.z &&
      c.RootRest.w == shape.RootRest.w) {
    return c;
  }
  c.RootRest = shape.RootRest;
  c.RootDirection = shape.RootDirection;
  c.RootAxis = shape.RootAxis;
  c.SpreadAxis = CGM::NormalizedCross(shape.RootDirection, shape.RootAxis);
  c.FlexionAxisOut = shape.RootRest * shape.RootAxis;
  c.SpreadAxisOut = shape.RootRest * c.SpreadAxis;
  c.Valid = true;
  return c;
}

void ChainGeometrySolver::EvaluateFinger(const Params5& p, Points3& out) {
  const FingerChainShape& s = FingerShape;
  const FingerConstants& k = FingerConstantsOf(s);
  // Flexion and spread add up to a single rotation vector, one swing about a tilted axis with no
  // order between them. With unit axes, 30 degrees of flexion and 40 of spread give one turn of 50
  // degrees about 0.6 RootAxis + 0.8 SpreadAxis.
  const Quaternion swing = s.RootRest * CGM::FromRotationVector(s.RootAxis * p[0] + k.SpreadAxis * p[1]);
  Pivots[0] = Pivots[1] = Pivots[2] = Vector3::zero;
  Axes[0] = k.FlexionAxisOut;
  Axes[1] = k.SpreadAxisOut;
  // Twist is applied before the swing, so in the parent's frame it turns about the already swung
  // direction.
  Axes[2] = swing * s.RootDirection;

  const Quaternion q0 = swing * CGM::AngleAxis(s.RootDirection, p[2]);
  out[0] = q0 * s.RootSegment;
  EvaluateHinges(q0, {s.MiddleRest, s.MiddleAxis, s.MiddleSegment, s.DistalRest, s.DistalAxis, s.DistalSegment}, p[3],
                 p[4], out);
}

// Must describe the same pose as EvaluateFinger, because Params is fitted on that method's points
// and only turned into joint rotations here.
ChainGeometrySolver::ChainRotations ChainGeometrySolver::FingerRotationsFromParams(const FingerChainShape& shape,
                                                                                   const Params5& p) {
  return {CGM::ComposeRoot(shape.RootRest, shape.RootDirection, shape.RootAxis, p[0], p[1], p[2]),
          shape.MiddleRest * CGM::AngleAxis(shape.MiddleAxis, p[3]),
          shape.DistalRest * CGM::AngleAxis(shape.DistalAxis, p[4])};
}

void ChainGeometrySolver::FingerJacobian() {
  // Twist, middle and distal turn about known axes through known pivots: analytic columns.
  // Flexion and spread share one swing: differences.
  HingeColumns(2);
  // The range is half open: columns 0 and 1 here, after 2 to 4 above.
  ProbeColumns(0, 2);
}

void ChainGeometrySolver::SetFingerBounds(const ChainGeometryParams& params, bool mirror, float spread, float twist,
                                          float bend) {
  CGM::SetLimits(mirror, MinBounds[0], MaxBounds[0], params.ProximalMin(), params.ProximalMax());

  // A spread already beyond the limit may stay, never grow.
  const float h = std::max(params.SpreadLimit(), std::fabs(spread));
  // With a limit of 10 and a guessed spread of -14, the range becomes -14 to 14.
  MinBounds[1] = -h;
  MaxBounds[1] = h;

  // A straight finger (bend up to 20 degrees) keeps its twist; from 70 degrees on the twist may
  // range over the whole limit; a smooth step in between.
  const float m = std::clamp((bend - 20.0f) / 50.0f, 0.0f, 1.0f);
  // At a bend of 45 degrees m and t are both 0.5, so a twist of 10 under a limit of 20 may range
  // from -5 to 15. With t at 0 both bounds equal the twist, which pins the parameter.
  const float t = 3.0f * m * m - 2.0f * m * m * m;
  MinBounds[2] = twist + t * (-params.TwistLimit() - twist);
  MaxBounds[2] = twist + t * (params.TwistLimit() - twist);

  CGM::SetLimits(mirror, MinBounds[3], MaxBounds[3], params.MiddleMin(), params.MiddleMax());
  CGM::SetLimits(mirror, MinBounds[4], MaxBounds[4], params.DistalMin(), params.DistalMax());
}

void ChainGeometrySolver::SolveFinger(const FingerChainShape& shape, const ChainGeometryParams& params, bool mirror,
                                      int32_t iterations, Quaternion& outRoot, Quaternion qr, Quaternion qm,
                                      Quaternion qd, Quaternion gr, Quaternion gm, Quaternion gd,
                                      Quaternion& outMiddle, Quaternion& outDistal) {
  outRoot = gr;
  outMiddle = gm;
  outDistal = gd;
  const float e0 = StartFit({shape.RootSegment, shape.MiddleSegment, shape.DistalSegment}, shape.Length, iterations,
                            {qr, qm, qd}, {gr, gm, gd});
  if (e0 < 0.0f) return;

  const CGM::RootAngles root = CGM::DecomposeRoot(gr, shape.RootRest, shape.RootDirection, shape.ChainDirection);
  const float middle = CGM::HingeAngle(gm, shape.MiddleRest, shape.MiddleAxis);
  const float distal = CGM::HingeAngle(gd, shape.DistalRest, shape.DistalAxis);
  // Evaluate goes by the mode and EvaluateFinger reads FingerShape, so both must be set before Fit
  // runs.
  ThumbMode = false;
  FingerShape = shape;
  // The bend adds absolute angles, so a hand whose flexion is negative counts as bent too: -50 and
  // -30 give 80.
  SetFingerBounds(params, mirror, root.Spread, root.Twist, std::fabs(distal) + std::fabs(middle));

  const Params5 start{root.Flexion, root.Spread, root.Twist, middle, distal};
  for (int32_t i = 0; i < kParams; ++i) Params[i] = CGM::ClampAngle(start[i], MinBounds[i], MaxBounds[i]);

  const float e = Fit(iterations);
  // e0 was measured on the guesses themselves, while the fit starts from decomposed and clamped
  // angles and may end worse. An equal or NaN error also keeps the guesses.
  if (e < e0) {
    const ChainRotations r = FingerRotationsFromParams(shape, Params);
    outRoot = r.Root;
    outMiddle = r.Middle;
    outDistal = r.Distal;
  }
}

}  // namespace appweave
