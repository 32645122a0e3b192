// `SolverGen2Factory`: this library's implementation of the rig binding's second-generation seam
// (app/avatar/seams/BodySolverGen2Seam.h): the definition built from a rig component and the
// second-generation copy of a rig source. InstallSolverGen2 puts it in the seam; the application
// calls it once at start-up (tests too), before any avatar is built. Main thread.
//
// The solver host belongs to the body solver that drives the per-limb pass; until that is part of
// this library, CreateSolverHost reports that no host is available.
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
  // Throws InvalidOperationError: no second-generation host is available yet.
  std::unique_ptr<ISolverHostB> CreateSolverHost() override;
};

// Installs a SolverGen2Factory in BodySolverGen2Seam (replacing any earlier one).
void InstallSolverGen2();

}  // namespace appweave
