#pragma once
// What a first-generation limb solve state reads of the body solver's two optional stages: each
// proposes the end target of an arm for the current frame. The stages live in the body solver's
// library (a later one); they implement these interfaces and the body solver hands them to the arm
// states. Main thread, inside the body solver's sequential steps.

#include <cstdint>

#include "platform/engine/math/Vector3.h"

namespace appweave {

// The chain stage: the end position it computed for an arm this frame.
class IChainStageTargets {
 public:
  virtual ~IChainStageTargets() = default;
  // limbType: 4 or 5 (ArmA, ArmB); any other value throws IndexError.
  virtual engine::Vector3 SolveLimb(int32_t limbType) const = 0;
};

// The spring stage: the end target its soft two-bone step gives for an arm, from the arm's
// upper-bone position and a proposed end target (model space).
class ISpringStageTargets {
 public:
  virtual ~ISpringStageTargets() = default;
  // limbType: 4 or 5; any other value throws IndexError.
  virtual engine::Vector3 SolveLimb(int32_t limbType, engine::Vector3 upper,
                                    engine::Vector3 proposed) const = 0;
};

}  // namespace appweave
