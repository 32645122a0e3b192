// `EaseMath`: the scalar shaping functions of the hand placement and the body volume (the smoother
// step, soft ramps, law-of-cosines helpers), the weights that combine the placement's torso and
// head passes, and the profile radii of a body volume at a chain parameter. Pure functions, single
// precision, any thread.
#pragma once

#include "app/ik/HandPlacementResult.h"
#include "app/ik/TorsoHeadVolume.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class EaseMath {
 public:
  EaseMath() = delete;

  // x clamped to [0, 1], then x^3 (x (6x - 15) + 10): exactly 0 at x <= 0 and 1 at x >= 1.
  static float SmootherStep(float x);
  // A soft max(x, 0) whose knee spans [-width, width]: x from width on, 0 up to -width,
  // (x + width)^2 / (4 width) between.
  static float SoftClampZero(float x, float width);
  // A soft max(x, 0) that starts flat: 0 up to 0, x^2 / (2 knee) below knee, x - knee / 2 beyond.
  static float SoftRamp(float x, float knee);
  // 0.5 (1 - 2s)^2 while 2s < 1, else 0: keeps a sampled curve's slope away from zero.
  static float SlopeFloorTerm(float s);
  // sqrt(a^2 + b^2 - 2ab cos angle), angle in radians.
  static float LawOfCosinesLength(float a, float b, float angle);
  // acos of (a^2 + b^2 - c^2) / (2ab) clamped to [-1, 1], radians; 0 when a or b is 0.
  static float LawOfCosinesAngle(float a, float b, float c);

  // The weights of the torso and head pass points: (1 - head.Release head.DistanceWeight blend,
  // 1 - torso.Release torso.DistanceWeight (1 - blend)).
  static engine::Vector2 BlendWeights(float blend, const PlacementPassResult& torsoPass,
                                      const PlacementPassResult& headPass);
  // base + w.x (torso.Point - base) + w.y (head.Point - base).
  static engine::Vector3 LerpPoint(engine::Vector3 base, engine::Vector2 weights, const PlacementPassResult& torsoPass,
                                   const PlacementPassResult& headPass);

  // The cross-section radii of the volume at chain parameter t (world units): the four rows and the
  // neck knot, knots forced at least 0.01 apart, t clamped to the first and last knot, each series
  // interpolated monotonically.
  static ProfileRadii RadiiAt(const TorsoHeadVolume& volume, float t);
  // The same radii of a profile alone, times scale (1: profile units).
  static ProfileRadii ProfileRadiiAt(const ProfileCurveSet& profile, float t, float scale);
};

}  // namespace appweave
