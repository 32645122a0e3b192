/*
 * Shapes scalars with joined polynomial pieces, solves triangles, and mixes two placement passes
 * into one point. BlendWeights produces the weights that LerpPoint applies to each pass's offset
 * from the base. RadiiAt hands a volume's profile and scale to ProfileRadiiAt, which repairs the
 * knots before interpolating.
 */
#include "app/ik/EaseMath.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/ik/ProfileCurves.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

float EaseMath::SmootherStep(float x) {
  x = Mathf::Clamp01(x);
  return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

float EaseMath::SoftClampZero(float x, float width) {
  // These two tests also cover width 0, so the division below is not reached then. At x = width
  // the quadratic gives width with slope 1, joining the line without a kink.
  if (x >= width) return x;
  if (x <= -width) return 0.0f;
  return (x + width) * (x + width) / (4.0f * width);
}

float EaseMath::SoftRamp(float x, float knee) {
  if (x <= 0.0f) return 0.0f;
  // At x = knee both pieces give knee / 2, with slope 1.
  if (x < knee) return x * x / (2.0f * knee);
  return x - 0.5f * knee;
}

float EaseMath::SlopeFloorTerm(float s) {
  if (2.0f * s < 1.0f) return 0.5f * (1.0f - 2.0f * s) * (1.0f - 2.0f * s);
  return 0.0f;
}

float EaseMath::LawOfCosinesLength(float a, float b, float angle) {
  return std::sqrt(std::fmax(a * a + b * b - 2.0f * a * b * std::cos(angle), 0.0f));
}

float EaseMath::LawOfCosinesAngle(float a, float b, float c) {
  const float product = 2.0f * a * b;
  if (product == 0.0f) return 0.0f;  // no triangle to measure
  // Sides 3, 4, 5 give (9 + 16 - 25) / 24 = 0, a right angle. The clamp keeps acos defined when
  // rounding or impossible lengths push the ratio past 1.
  return std::acos(Mathf::Clamp((a * a + b * b - c * c) / product, -1.0f, 1.0f));
}

Vector2 EaseMath::BlendWeights(float blend, const PlacementPassResult& torsoPass, const PlacementPassResult& headPass) {
  // Each weight is reduced by the other pass: at blend 1, a head pass with Release and
  // DistanceWeight 1 leaves the torso weight 0 and the head weight 1.
  return {1.0f - headPass.Release * headPass.DistanceWeight * blend,
          1.0f - torsoPass.Release * torsoPass.DistanceWeight * (1.0f - blend)};
}

Vector3 EaseMath::LerpPoint(Vector3 base, Vector2 weights, const PlacementPassResult& torsoPass,
                            const PlacementPassResult& headPass) {
  return base + (torsoPass.Point - base) * weights.x + (headPass.Point - base) * weights.y;
}

ProfileRadii EaseMath::RadiiAt(const TorsoHeadVolume& volume, float t) {
  return ProfileRadiiAt(volume.Profile(), t, volume.Scale());
}

ProfileRadii EaseMath::ProfileRadiiAt(const ProfileCurveSet& p, float t, float scale) {
  std::array<float, 5> knots{p.Row0.Key, p.Row1.Key, p.Row2.Key, p.Row3.Key, p.TopKey};
  // Each knot is compared with its already raised predecessor, so keys 0.2, 0.2, 0.2 become 0.2,
  // 0.21, 0.22. This must precede the clamp of t, which uses the raised last knot.
  for (size_t i = 1; i < knots.size(); ++i) knots[i] = std::max(knots[i], knots[i - 1] + 0.01f);
  t = Mathf::Clamp(t, knots.front(), knots.back());
  const std::array<float, 5> halfWidths{p.Row0.HalfWidth, p.Row1.HalfWidth, p.Row2.HalfWidth, p.Row3.HalfWidth,
                                        p.TopHalfWidth};
  const std::array<float, 5> fronts{p.Row0.FrontDepth, p.Row1.FrontDepth, p.Row2.FrontDepth, p.Row3.FrontDepth,
                                    p.TopDepth};
  const std::array<float, 5> backs{p.Row0.BackDepth, p.Row1.BackDepth, p.Row2.BackDepth, p.Row3.BackDepth, p.TopDepth};
  return {ProfileCurves::Interpolate(knots, halfWidths, t) * scale, ProfileCurves::Interpolate(knots, fronts, t) * scale,
          ProfileCurves::Interpolate(knots, backs, t) * scale};
}

}  // namespace appweave
