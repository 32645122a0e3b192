/*
 * Copies one limb's stored params into the options the solver works with, replacing the settings
 * and tuning objects on each copy.
 */
#include "app/pose/SolverOptionsA.h"

#include "app/foundation/Errors.h"

namespace appweave {

void SolverTuningA::CopyFrom(const SolverDataCTuning& source) {
  PlantEnabled = source.PlantEnabled;
  SmoothTime = source.SmoothTime;
  ReleaseDistance = source.ReleaseDistance;
  MaxFootSpeed = source.MaxFootSpeed;
}

void SolverOptionsA::CopyFrom(const SolverDataCParams& params) {
  // Checked before the first write, so a throw leaves the options unchanged.
  if (!params.Tuning)
    throw ArgumentMissingError("SolverOptionsA::CopyFrom: the limb params have no tuning");
  Enabled = params.Enabled;
  LengthBlend = params.LengthBlend;
  ContactMode = params.ContactMode;
  FloorHeight = params.FloorHeight;
  GroundAnchor = params.GroundAnchor;
  AnchorHeight = params.AnchorHeight;
  FollowSourceDirection = params.FollowSourceDirection;
  TransformWeight = params.TransformWeight;
  TargetTransform = params.TargetTransform;
  TargetPositionOffset = params.TargetPositionOffset;
  TargetRotationOffset = params.TargetRotationOffset;
  // New objects, not resets: a holder of the earlier pointers keeps the old values, and HeightBand
  // returns to its default of 0.001.
  ChainSettings = std::make_shared<SolverSettings>();
  Tuning = std::make_shared<SolverTuningA>();
  Tuning->CopyFrom(*params.Tuning);
}

}  // namespace appweave
