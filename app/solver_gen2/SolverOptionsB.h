// The option records of a second-generation limb solve state (LimbSolveStateB):
// - `SolverOptionsB`: the limb's options, refilled from the solver data's per-limb parameter record
//   whenever the body solver applies its data;
// - `SolverTuningB`: the leg-pass tuning inside those options;
// - `LimbOptionsB`: the bend-direction state of one limb chain solve (a limb state keeps two: one
//   for the limb solver's run, one for the leg pass).
// Plain data. Main thread (the limb solve states run after the parallel limb pass has joined).
#pragma once

#include <cstdint>
#include <memory>

#include "app/pose/SolverDataLimbParts.h"
#include "app/pose/SolverSettings.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct SolverTuningB {
  bool LegPassEnabled = false;
  float SmoothTime = 0.2f;        // seconds: half-life of the tip offset spring
  float ReleaseDistance = 0.05f;  // model units: the input this far from the held point ends a hold
  float MaxSpeed = 0.1f;          // model units per second: longest tip velocity estimate
  float FloorBand = 0.001f;       // model units: half width of the held-height band

  // Copies everything but FloorBand.
  void CopyFrom(const SolverTuningB& other) {
    LegPassEnabled = other.LegPassEnabled;
    SmoothTime = other.SmoothTime;
    ReleaseDistance = other.ReleaseDistance;
    MaxSpeed = other.MaxSpeed;
  }
};

struct SolverOptionsB {
  bool Enabled = false;
  float ExtensionBlend = 0.0f;  // 0: the source's reach, 1: the full target limb length
  int32_t FloorMode = 0;        // 1 reports the floor lift
  float FloorHeight = 0.0f;     // model units
  bool GroundBlend = false;
  float GroundBlendHeight = 0.0f;  // model units over which the ground placement fades out
  bool RetargetDirection = true;   // false keeps the target end where the working pose has it
  float LateralCurveWeight = 0.0f;
  float ForwardWeightUp = 0.0f;
  float ForwardWeightDown = 0.0f;
  float ForwardPushUp = 2.0f;  // clamped to [0, 1] where used
  float ForwardPushDown = 2.0f;
  float ArmSpreadUp = 0.0f;  // slopes (1 = 45 degrees more spread)
  float ArmSpreadDown = 0.0f;
  float OverrideWeight = 0.0f;
  engine::Ref<engine::Transform> OverrideTarget;
  engine::Vector3 OverrideOffset;  // in OverrideTarget's space
  engine::Vector3 OverrideEuler;   // degrees, after OverrideTarget's rotation
  // Exist only after CopyFrom; the steps that read them run on filled options only.
  std::shared_ptr<SolverSettings> Settings;
  std::shared_ptr<SolverTuningB> Tuning;

  // Field by field from the solver data's record (whose tuning must be present:
  // ArgumentMissingError otherwise), then fresh default chain-solve settings and a tuning with the
  // record's leg-pass values and the default FloorBand. Reuses the two records once they exist, so
  // a refill allocates nothing.
  void CopyFrom(const SolverDataC2Params& source);
};

struct LimbOptionsB {
  engine::Vector3 Direction;      // smoothed bend direction (unit or zero)
  engine::Vector3 LastConfident;  // the last direction held with confidence
  bool Initialised = false;
  bool Confident = false;
  engine::Vector3 Spare;

  void Clear() { *this = LimbOptionsB{}; }
};

}  // namespace appweave
