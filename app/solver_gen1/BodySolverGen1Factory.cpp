/*
 * Supplies the first-generation solver, skeleton definition and alias table as interface pointers,
 * so callers need not know the concrete types. InstallBodySolverGen1 registers the factory with
 * the seam.
 */
#include "app/solver_gen1/BodySolverGen1Factory.h"

#include "app/solver_gen1/BodySolverA.h"
#include "app/solver_gen1/BoneNameAliasTable.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"

namespace appweave {

std::shared_ptr<ISkeletonDefinitionA> BodySolverGen1Factory::CreateDefinitionFromBinding(RestPoseSolver& rig) {
  return SkeletonDefinitionA::FromBinding(rig);
}

std::shared_ptr<IBoneNameAliasTable> BodySolverGen1Factory::CreateBoneNameAliasTable(RestPoseSolver& rig) {
  return std::make_shared<BoneNameAliasTable>(rig);
}

// The solver keeps references to both profiles, so they must outlive the returned object.
std::unique_ptr<IBodySolverA> BodySolverGen1Factory::CreateBodySolver(RigProfileTables& tables,
                                                                      RigProfilePlain& plain) {
  return std::make_unique<BodySolverA>(tables, plain);
}

void InstallBodySolverGen1() { BodySolverGen1Seam::Install(std::make_shared<BodySolverGen1Factory>()); }

}  // namespace appweave
