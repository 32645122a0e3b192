// The records of the torso-relative hand placement (HandPlacement::SolveChains): its per-limb
// input, the result of each of its two placement passes (torso and head) and the whole result.
// Plain values; positions in the common space of both bodies' chains, lengths in its units.
#pragma once

#include <array>

#include "platform/engine/math/Vector3.h"

namespace appweave {

struct HandPlacementInput {
  engine::Vector3 SourceLimbRoot;  // source limb base (shoulder)
  engine::Vector3 TargetLimbRoot;  // target limb base: root of the reach and pivot of the displacement
  float SourceArmLength = 0.0f;
  float TargetArmLength = 0.0f;
  float ReleaseBias = 0.0f;  // clamped to [0, 1]: shortens the release distance by up to 70 %
  engine::Vector3 ReachTarget;
  float ReachWeight = 0.0f;
  float UpperLength = 0.0f;  // the target limb's two bone lengths
  float LowerLength = 0.0f;
  engine::Vector3 QueryOffset;  // added to the source hand before it is tested against the source body
  engine::Vector3 HandOffset;   // added to target hand positions before they are tested
};

struct PlacementPassResult {
  static constexpr int kSamples = 25;

  engine::Vector3 Point;      // the placed hand
  engine::Vector3 Direction;  // unit displacement direction
  float SourceCoordLength = 0.0f;
  float TargetCoordLength = 0.0f;
  float SourceDistance = 0.0f;  // clearance of the source hand
  float SoftSourceDistance = 0.0f;
  float Release = 0.0f;  // 1 - eased closeness
  float DistanceWeight = 0.0f;
  float KeptClearance = 0.0f;
  float CurrentClearance = 0.0f;  // at zero displacement
  float MinClearance = 0.0f;
  float MaxClearance = 0.0f;
  float WantedClearance = 0.0f;
  float Displacement = 0.0f;
  float WantedFraction = 0.0f;
  float Slope = 0.0f;
  float FinalDistance = 0.0f;
  float FinalDistanceWeight = 1.0f;
  std::array<float, kSamples> Distances{};  // raw clearances sampled along the displacement
};

struct HandPlacementResult {
  engine::Vector3 BlendedPoint;
  engine::Vector3 ReachPoint;
  float NormalizedDistance = 0.0f;
  float FarWeight = 0.0f;
  float ShapeBlend = 0.0f;
  float SourceParameter = 0.0f;
  engine::Vector3 SourceLocal;
  float TargetParameter = 0.0f;
  engine::Vector3 TargetLocal;
  PlacementPassResult TorsoPass;
  PlacementPassResult HeadPass;
};

}  // namespace appweave
