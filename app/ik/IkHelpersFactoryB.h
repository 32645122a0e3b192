// `IkHelpersFactoryB`: this library's implementation of the second-generation body solver's IK
// seam (app/solver_gen2/seams/IkHelpersSeam.h): RootStageB, LimbPairAlignPassB, SplineChainSolverB
// and OneEuroSmoother behind the seam's interfaces. InstallIkHelpersB puts it in the seam; the
// application calls it once at start-up (tests too), before any avatar is solved. Main thread.
#pragma once

#include <memory>

#include "app/solver_gen2/seams/IkHelpersSeam.h"

namespace appweave {

class IkHelpersFactoryB : public IIkHelpersFactoryB {
 public:
  std::unique_ptr<IRootStageB> CreateRootStage() override;
  std::unique_ptr<ILimbPairAlignPassB> CreateLimbPairAlignPass() override;
  std::unique_ptr<ISplineChainSolverB> CreateSplineChainSolver() override;
  std::unique_ptr<IScalarSmootherB> CreateOneEuroSmoother(float minCutoff, float beta, float derivativeCutoff) override;
};

// Installs an IkHelpersFactoryB in IkHelpersSeam (replacing any earlier one).
void InstallIkHelpersB();

}  // namespace appweave
