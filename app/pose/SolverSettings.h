#pragma once
// SolverSettings: the settings block of the iterative chain solve (IterativeChainSolver). Each limb
// solve state owns one; callers may overwrite any field after construction.

#include <cstdint>

namespace appweave {

struct SolverSettings {
  // Distance (model units) between the chain end and the target below which the chain counts as
  // reached; the relaxation uses max(Tolerance, 1e-4).
  float Tolerance = 0.001f;
  // Iteration budget of the relaxation: at most max(Iterations - 1, 1) sweeps.
  std::int32_t Iterations = 10;
  // Carried with the settings; the chain solve does not read them.
  std::int32_t AuxIterations = 10;
  std::int32_t AuxMode = 1;
  // Bend-constraint mode of the relaxation; also makes a solve run when the end is already within
  // tolerance.
  bool UseBendConstraints = false;
  // Degrees; smallest joint angle in bend-constraint mode, clamped to [0, 90] before use.
  float MinJointAngle = 5.0f;
  // Factor of the relaxation's reach-step limit.
  float StepLimitFactor = 0.75f;
  // Lets the relaxation average its two sweeps while the error is large (chains of 4+ joints).
  bool AveragePasses = true;
  // Weight of the shift of the whole chain toward the target before the relaxation.
  float PreShiftWeight = 0.5f;
  // Turns on the twist step about the root-to-target axis.
  bool MatchTargetTwist = false;
  // Axis of the twist step: 0 X, 1 Y, 2 Z column of the matrices; other values never twist.
  std::int32_t TwistAxis = 2;
};

}  // namespace appweave
