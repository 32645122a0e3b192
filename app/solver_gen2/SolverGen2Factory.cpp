/*
 * Creates the concrete second-generation definition, rig source and host and returns them behind
 * their interfaces. SolverHostB casts definitions and rig sources back to these same concrete
 * types and throws for others, so the classes made here must match the ones it expects.
 */
#include "app/solver_gen2/SolverGen2Factory.h"

#include "app/solver_gen2/RigSourceB.h"
#include "app/solver_gen2/SkeletonDefinitionB.h"
#include "app/solver_gen2/SolverHostB.h"

namespace appweave {

std::shared_ptr<ISkeletonDefinitionB> SolverGen2Factory::CreateDefinition(RestPoseSolver& rig) {
  return std::make_shared<SkeletonDefinitionB>(rig);
}

std::shared_ptr<IRigSourceB> SolverGen2Factory::CreateRigSource(SkeletonPose* pose, RestPoseSolver* rig,
                                                                 std::shared_ptr<IBoneNameAliasTable> aliases) {
  return std::make_shared<RigSourceB>(pose, rig, std::move(aliases));
}

std::unique_ptr<ISolverHostB> SolverGen2Factory::CreateSolverHost() { return std::make_unique<SolverHostB>(); }

void InstallSolverGen2() { BodySolverGen2Seam::Install(std::make_shared<SolverGen2Factory>()); }

}  // namespace appweave
