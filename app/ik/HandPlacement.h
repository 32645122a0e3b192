// `HandPlacement`: the torso-relative hand placement of the first generation's chain stage, and its
// clearance table.
//
// SolveChains places one hand of the target character so that its relation to the torso and head
// matches the source hand's relation to the source body: a hand resting on the source's chest ends
// on the target's chest, a hand held away stays away, and the hand never sinks into the target's
// torso or head. It maps the hand onto the target limb, softens its reach (SoftTwoBoneIk), then for
// each body shape (torso, head) tries 25 displacements along one direction, shapes the measured
// clearances into a strictly increasing table and inverts it at the wanted clearance.
//
// Both volumes must hold the current frame's pose (ChainPassSet::ApplyRotations) while a solve
// runs. Nothing is shared between calls and nothing is allocated, so limbs may be solved on
// several threads as long as the volumes are not re-posed meanwhile.
#pragma once

#include <array>

#include "app/ik/HandPlacementResult.h"
#include "app/ik/StageLimbVolumes.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class HandPlacement {
 public:
  HandPlacement() = delete;

  static constexpr int kSamples = PlacementPassResult::kSamples;
  static constexpr int kMiddle = kSamples / 2;
  using Table = std::array<float, kSamples>;

  // hand: the source hand position. A limb without length (an arm length not above 0) has nothing
  // to sample: both passes and the blended point are the reach point.
  static HandPlacementResult SolveChains(const StageLimbVolumes& record, engine::Vector3 hand,
                                         const HandPlacementInput& input);

  // P displaced by delta along dir: an arc about pivot blended (by lineWeight clamped to [0, 1])
  // with the straight line P + delta dir. A hand near its limb root swings about it; a far hand
  // moves straight.
  static engine::Vector3 MovePoint(engine::Vector3 p, engine::Vector3 dir, engine::Vector3 pivot, float lineWeight,
                                   float delta);
  // The raw clearances e measured at the increasing displacements delta, made a smooth, strictly
  // increasing table: a soft running envelope (knee wide) out from the middle sample, then a slope
  // kept at or above about one half.
  static Table ShapeTable(float knee, const Table& e, const Table& delta);

  struct Inversion {
    float Displacement = 0.0f;  // softly limited to +-limit; unchanged up to 0.8 limit
    float Fraction = 0.0f;      // (W - g[0]) / (g[24] - g[0])
    float Slope = 0.0f;         // dg / d delta there
  };
  // The displacement at which the table g over delta takes the value w: a cubic Hermite segment
  // inverted by bisection, linear beyond the ends.
  static Inversion InvertTable(const Table& delta, const Table& g, float w, float limit);

 private:
  static PlacementPassResult PlacementPass(const StageLimbVolumes& record, const HandPlacementInput& input,
                                           VolumeMode mode, engine::Vector3 reached, float farWeight,
                                           float sourceDistance, engine::Vector3 sourceCoordinates);
};

}  // namespace appweave
