// The torso-relative hand placement solve: the source hand mapped onto the target limb, its reach
// softened, then placed relative to the target's torso and head by one pass per shape.
#include <cmath>
#include <limits>

#include "app/ik/EaseMath.h"
#include "app/ik/HandPlacement.h"
#include "app/ik/SoftTwoBoneIk.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Quaternion.h"

namespace appweave {
namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

// a / b, except that 0 / 0 (a body or limb without size) is 0 instead of NaN; a nonzero a over 0
// gives an infinity, which every caller clamps.
float Over(float a, float b) { return b != 0.0f ? a / b : (a == 0.0f ? 0.0f : std::copysign(INFINITY, a)); }

float Eased(float x) { return EaseMath::SmootherStep(Mathf::Clamp01(x)); }

}  // namespace

HandPlacementResult HandPlacement::SolveChains(const StageLimbVolumes& record, Vector3 hand,
                                               const HandPlacementInput& input) {
  const TorsoHeadVolume& source = record.SourceVolume;
  const TorsoHeadVolume& target = record.TargetVolume;
  HandPlacementResult result;

  const float d = input.SourceArmLength > 0.0f ? (hand - input.SourceLimbRoot).magnitude() / input.SourceArmLength : 0.0f;
  result.NormalizedDistance = d;
  result.FarWeight = 1.0f - Eased((d - 0.5f) / 0.4f);

  // The source hand carried into the target body's frame and scaled to the target arm.
  const Quaternion q = target.SplitFrame().rotation() * Quaternion::Inverse(source.SplitFrame().rotation());
  const float armRatio = input.SourceArmLength > 0.0f ? input.TargetArmLength / input.SourceArmLength : 1.0f;
  const Vector3 mapped = input.TargetLimbRoot + q * (hand - input.SourceLimbRoot) * armRatio;
  const Vector3 reach = SoftTwoBoneIk::Solve(input.TargetLimbRoot, mapped, input.ReachTarget, input.ReachWeight,
                                             input.UpperLength, input.LowerLength);
  result.ReachPoint = reach;

  const Vector3 query = hand + input.QueryOffset;
  if (!(input.SourceArmLength > 0.0f) || !(input.TargetArmLength > 0.0f)) {
    // A limb without length has no displacement to sample: the hand stays where the reach put it.
    result.TorsoPass.Point = reach;
    result.HeadPass.Point = reach;
    result.BlendedPoint = reach;
    result.SourceParameter = source.Path().Locate(query, result.SourceLocal);
    result.TargetParameter = target.Path().Locate(reach + input.HandOffset, result.TargetLocal);
    return result;
  }
  const float torsoDistance = source.DistanceTo(query, VolumeMode::Torso);
  result.TorsoPass = PlacementPass(record, input, VolumeMode::Torso, reach, result.FarWeight, torsoDistance,
                                   q * source.SurfaceCoordinates(query));
  const float headDistance = source.DistanceTo(query, VolumeMode::Head);
  result.HeadPass = PlacementPass(record, input, VolumeMode::Head, reach, result.FarWeight, headDistance,
                                  q * source.HeadCoordinates(query));

  // Near 1 when the head is the closer shape, near 0 when the torso is.
  const float blendWidth = std::fmax(source.Profile().BlendWidth, 0.1f) * source.Scale();
  result.ShapeBlend = Eased(Over(torsoDistance - headDistance, blendWidth) + 0.5f);
  const auto weights = EaseMath::BlendWeights(result.ShapeBlend, result.TorsoPass, result.HeadPass);
  result.BlendedPoint = EaseMath::LerpPoint(reach, weights, result.TorsoPass, result.HeadPass);

  result.SourceParameter = source.Path().Locate(query, result.SourceLocal);
  result.TargetParameter = target.Path().Locate(reach + input.HandOffset, result.TargetLocal);
  return result;
}

PlacementPassResult HandPlacement::PlacementPass(const StageLimbVolumes& record, const HandPlacementInput& input,
                                                 VolumeMode mode, Vector3 reached, float farWeight,
                                                 float sourceDistance, Vector3 sourceCoordinates) {
  const TorsoHeadVolume& target = record.TargetVolume;
  const float sourceScale = record.SourceVolume.Scale();
  const float targetScale = target.Scale();
  const float arm = input.TargetArmLength;
  PlacementPassResult pass;

  // Where the reached hand lies on the target body and where the source hand lay on the source
  // body together give the direction to move it in.
  const Vector3 handAt = reached + input.HandOffset;
  const Vector3 targetCoordinates =
      mode == VolumeMode::Torso ? target.SurfaceCoordinates(handAt) : target.HeadCoordinates(handAt);
  pass.Direction = (targetCoordinates + sourceCoordinates).normalized();

  // Clearances at 25 displacements from -0.75 to +0.75 target arm lengths.
  Table delta{};
  for (int i = 0; i < kSamples; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(kSamples - 1);
    delta[i] = 1.5f * arm * x - 0.75f * arm;
    const Vector3 candidate =
        MovePoint(reached, pass.Direction, input.TargetLimbRoot, farWeight, delta[i]) + input.HandOffset;
    pass.Distances[i] = target.DistanceTo(candidate, mode);
  }
  const float knee = 0.002f * targetScale;
  const Table g = ShapeTable(knee, pass.Distances, delta);

  // The clearance the hand should keep: the source hand's (softly clamped at 0, scaled to the
  // target arm) where it touched the source body, the present one where it was far from it.
  const float soft = EaseMath::SoftClampZero(sourceDistance, 0.02f * sourceScale);
  const float scaled = input.SourceArmLength > 0.0f ? soft * arm / input.SourceArmLength : soft;
  const float current = g[kMiddle];
  // A smooth maximum of the present clearance and 0.3 of the scaled source clearance.
  const float kept = 0.5f * (current + 0.3f * scaled +
                             std::sqrt((current - 0.3f * scaled) * (current - 0.3f * scaled) +
                                       (knee + 0.1f * scaled) * (knee + 0.1f * scaled)));
  const float releaseDistance =
      record.ReleaseScale * input.SourceArmLength * (1.0f - 0.7f * Mathf::Clamp01(input.ReleaseBias));
  const float release = 1.0f - Eased(Over(soft, releaseDistance));
  // 0 a tenth of an arm inside the source body, 1 at its surface and beyond.
  const float distanceWeight = Eased(Over(sourceDistance, 0.1f * input.SourceArmLength) + 1.0f);
  const float released = kept + Mathf::Clamp01(release) * (scaled - kept);
  const float base = mode == VolumeMode::Torso ? current : kept;
  const float wanted = base + Mathf::Clamp01(distanceWeight) * (released - base);

  const Inversion inverse = InvertTable(delta, g, wanted, 1.125f * arm);
  pass.Point = MovePoint(reached, pass.Direction, input.TargetLimbRoot, farWeight, inverse.Displacement) +
               input.HandOffset;
  pass.FinalDistance = target.DistanceTo(pass.Point, mode);
  pass.FinalDistanceWeight = 1.0f;
  pass.SourceCoordLength = sourceCoordinates.magnitude();
  pass.TargetCoordLength = targetCoordinates.magnitude();
  pass.SourceDistance = sourceDistance;
  pass.SoftSourceDistance = soft;
  pass.Release = release;
  pass.DistanceWeight = distanceWeight;
  pass.KeptClearance = kept;
  pass.CurrentClearance = current;
  pass.MinClearance = g[0];
  pass.MaxClearance = g[kSamples - 1];
  pass.WantedClearance = wanted;
  pass.Displacement = inverse.Displacement;
  pass.WantedFraction = inverse.Fraction;
  pass.Slope = inverse.Slope;
  return pass;
}

}  // namespace appweave
