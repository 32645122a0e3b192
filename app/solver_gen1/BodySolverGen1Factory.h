#pragma once
// BodySolverGen1Factory: this library's implementation of the rig binding's first-generation seam
// (app/avatar/seams/BodySolverGen1Seam.h): definitions from a rig binding, bone-name alias tables
// and body solvers. InstallBodySolverGen1 puts it in the seam; the application calls it once at
// start-up (tests too), before any avatar is built. Main thread.

#include <memory>

#include "app/avatar/seams/BodySolverGen1Seam.h"

namespace appweave {

class BodySolverGen1Factory : public IBodySolverGen1Factory {
 public:
  std::shared_ptr<ISkeletonDefinitionA> CreateDefinitionFromBinding(RestPoseSolver& rig) override;
  std::shared_ptr<IBoneNameAliasTable> CreateBoneNameAliasTable(RestPoseSolver& rig) override;
  std::unique_ptr<IBodySolverA> CreateBodySolver(RigProfileTables& tables, RigProfilePlain& plain) override;
};

// Installs a BodySolverGen1Factory in BodySolverGen1Seam (replacing any earlier one).
void InstallBodySolverGen1();

}  // namespace appweave
