// `SolverGen2Factory`: this library's implementation of the rig binding's second-generation seam
// (app/avatar/seams/BodySolverGen2Seam.h): the definition built from a rig component and the
// second-generation copy of a rig source and the solver host (SolverHostB). InstallSolverGen2 puts it
// in the seam; the application calls it once at start-up (tests too), before any avatar is built.
// The host's solver also needs the IK helpers (IkHelpersSeam), which the IK library installs.
// Main thread.
#pragma once

#include <memory>

#include "app/avatar/seams/BodySolverGen2Seam.h"

namespace appweave {

class SolverGen2Factory : public IBodySolverGen2Factory {
 public:
  // A definition over every bone of rig, with default solver data.
  std::shared_ptr<ISkeletonDefinitionB> CreateDefinition(RestPoseSolver& rig) override;
  std::shared_ptr<IRigSourceB> CreateRigSource(SkeletonPose* pose, RestPoseSolver* rig,
                                               std::shared_ptr<IBoneNameAliasTable> aliases) override;
  // A new SolverHostB (frame rate 60, its own profiles, solver and lists).
  std::unique_ptr<ISolverHostB> CreateSolverHost() override;
};

// Installs a SolverGen2Factory in BodySolverGen2Seam (replacing any earlier one).
void InstallSolverGen2();

}  // namespace appweave
