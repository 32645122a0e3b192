#pragma once
// IterativeChainSolver: bends a chain of joints so that its end reaches a target position and takes
// a target rotation.
//
// Solve works on the chain's global matrices (root first, model space), changed in place:
// 1. a rigid swing of the chain about its root toward the target, an optional twist about the
//    root-to-target axis, and the final write-back of solved joint positions as joint rotations;
// 2. a position solve on the work record: closed form for three joints (law of cosines in the bend
//    plane), a straightening for targets out of reach, else the iterative relaxation (Relax); then
//    an optional pole step turning middle joints toward a pole direction.
// The solved positions are never written into the matrices: each joint turns by the rotation that
// carries its bone's old direction onto its solved direction; the end takes the target rotation.
//
// Thread: each call touches only its arguments; limbs may be solved concurrently with their own
// work records, matrices, targets and settings. A warm call allocates nothing.

#include <optional>
#include <span>

#include "app/pose/ChainSolveList.h"
#include "app/pose/ChainTarget.h"
#include "app/pose/SolverSettings.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class IterativeChainSolver {
 public:
  IterativeChainSolver() = delete;

  // matrices: the chain's global matrices, root first, at least one (else appweave::IndexError).
  // bendAxis: normal of the plane the chain is to lie in, for the pose before this call.
  // pole: nullptr skips the pole step.
  // Returns true when the matrices were changed, false when the chain was already solved (end on
  // the target within tolerance, end rotation exactly the target's, nothing moved).
  static bool Solve(ChainSolveList& work, std::span<engine::Matrix4x4> matrices,
                    const std::optional<engine::Vector3>& bendAxis, const ChainTarget& target,
                    const ChainSlot* pole, const SolverSettings& settings);
  // The solve without bend axis and pole.
  static bool Solve(ChainSolveList& work, std::span<engine::Matrix4x4> matrices,
                    const ChainTarget& target, const SolverSettings& settings) {
    return Solve(work, matrices, std::nullopt, target, nullptr, settings);
  }

  // Two-ended reaching relaxation of the work record's joint positions toward target, the root
  // staying in place and every joint keeping its Length. limitRadians is the minimum joint angle of
  // bend-constraint mode (already clamped to [0, 90] degrees). Returns the number of sweeps run
  // (0 when the end was already within tolerance): at most max(iterations - 1, 1).
  struct RelaxOptions {
    int Iterations = 10;
    bool UseBendConstraints = false;
    bool AveragePasses = true;
    float Tolerance = 0.001f;
    float LimitRadians = 5.0f * 0.017453292f;
    float StepLimitFactor = 0.75f;
    float PreShiftWeight = 0.5f;
  };
  static int Relax(ChainSolveList& work, engine::Vector3 target, const RelaxOptions& options);
};

}  // namespace appweave
