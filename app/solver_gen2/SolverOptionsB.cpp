/*
 * Refills one limb's options from the solver data's record, plain fields first and the two shared
 * records after them. Those records are reset in place once they exist, so anyone else holding the
 * same pointers sees the new values too.
 */
#include "app/solver_gen2/SolverOptionsB.h"

#include "app/foundation/Errors.h"

namespace appweave {

void SolverOptionsB::CopyFrom(const SolverDataC2Params& source) {
  // Checked before the first assignment, so a throw leaves the options exactly as they were.
  if (!source.Tuning) throw ArgumentMissingError("SolverOptionsB::CopyFrom: the record has no tuning");
  Enabled = source.Enabled;
  ExtensionBlend = source.LengthBlend;
  FloorMode = static_cast<int32_t>(source.ContactMode);
  FloorHeight = source.FloorHeight;
  GroundBlend = source.GroundAnchor;
  GroundBlendHeight = source.AnchorHeight;
  RetargetDirection = source.FollowSourceDirection;
  // The record's eight contiguous floats, in order.
  LateralCurveWeight = source.ExtraValue1;
  ForwardWeightUp = source.ExtraValue2;
  ForwardWeightDown = source.ExtraValue3;
  ForwardPushUp = source.ExtraValue4;
  ForwardPushDown = source.ExtraValue5;
  ArmSpreadUp = source.ExtraValue6;
  ArmSpreadDown = source.ExtraValue7;
  OverrideWeight = source.TransformWeight;
  OverrideTarget = source.TargetTransform;
  OverrideOffset = source.TargetPositionOffset;
  OverrideEuler = source.TargetRotationOffset;

  if (Settings) {
    *Settings = SolverSettings{};
  } else {
    Settings = std::make_shared<SolverSettings>();
  }
  if (!Tuning) Tuning = std::make_shared<SolverTuningB>();
  *Tuning = SolverTuningB{};
  // The reset above matters for FloorBand: no line here sets it, so without the reset it would
  // carry over from the previous fill.
  Tuning->LegPassEnabled = source.Tuning->PlantEnabled;
  Tuning->SmoothTime = source.Tuning->SmoothTime;
  Tuning->ReleaseDistance = source.Tuning->ReleaseDistance;
  Tuning->MaxSpeed = source.Tuning->MaxFootSpeed;
}

}  // namespace appweave
