#pragma once
// SolverOptionsA and SolverTuningA: the switches, weights and references that steer how one limb
// of the first-generation body solver is solved, with its chain-solve settings and foot-plant
// tuning. The body solver copies them from the limb's SolverDataCParams whenever solver data is
// applied; each copy gives the limb fresh chain-solve settings.

#include <cstdint>
#include <memory>

#include "app/pose/SolverDataLimbParts.h"
#include "app/pose/SolverSettings.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct SolverTuningA {
  bool PlantEnabled = false;
  float SmoothTime = 0.2f;        // seconds: the plant offset's spring back to zero
  float ReleaseDistance = 0.05f;  // model units: a planted foot lets go beyond this
  float MaxFootSpeed = 0.1f;      // model units per second, while not planted
  float HeightBand = 0.001f;      // model units: half-width of the plant height band

  // Copies the four values the data has; HeightBand keeps its value.
  void CopyFrom(const SolverDataCTuning& source);
};

struct SolverOptionsA {
  bool Enabled = false;
  float LengthBlend = 0.0f;
  LimbContactMode ContactMode = LimbContactMode::None;
  float FloorHeight = 0.0f;
  bool GroundAnchor = false;
  float AnchorHeight = 0.0f;
  bool FollowSourceDirection = true;
  float TransformWeight = 0.0f;
  engine::Ref<engine::Transform> TargetTransform;
  engine::Vector3 TargetPositionOffset;
  engine::Vector3 TargetRotationOffset;           // Euler degrees after the target's rotation
  std::shared_ptr<SolverSettings> ChainSettings;  // none until copied
  std::shared_ptr<SolverTuningA> Tuning;          // none until copied

  // Copies the params (ExtraValue1-7 unused), then fresh default chain settings and a fresh tuning
  // filled from the params' tuning. Throws ArgumentMissingError when the params lack their tuning.
  void CopyFrom(const SolverDataCParams& params);
};

}  // namespace appweave
