/*
 * Hands out the IK helpers through interface pointers, so callers need not know the concrete
 * solver types. Each create call makes a new object that the caller alone owns, and the factory
 * has no fields and keeps no link to what it made.
 */
#include "app/ik/IkHelpersFactoryB.h"

#include "app/ik/LimbPairAlignPassB.h"
#include "app/pose/OneEuroSmoother.h"
#include "app/ik/RootStageB.h"
#include "app/ik/SplineChainSolverB.h"

namespace appweave {
namespace {

// Fits OneEuroSmoother to the seam's interface by forwarding each call. The filter is held by
// value, so two smoothers never share filter state; use a separate one for each signal.
class OneEuroSmootherB final : public IScalarSmootherB {
 public:
  OneEuroSmootherB(float minCutoff, float beta, float derivativeCutoff) : filter_(minCutoff, beta, derivativeCutoff) {}
  float Filter(float x, float dt) override { return filter_.Filter(x, dt); }
  void Reset(float value) override { filter_.Reset(value); }

 private:
  OneEuroSmoother filter_;
};

}  // namespace

std::unique_ptr<IRootStageB> IkHelpersFactoryB::CreateRootStage() { return std::make_unique<RootStageB>(); }

std::unique_ptr<ILimbPairAlignPassB> IkHelpersFactoryB::CreateLimbPairAlignPass() {
  return std::make_unique<LimbPairAlignPassB>();
}

std::unique_ptr<ISplineChainSolverB> IkHelpersFactoryB::CreateSplineChainSolver() {
  return std::make_unique<SplineChainSolverB>();
}

std::unique_ptr<IScalarSmootherB> IkHelpersFactoryB::CreateOneEuroSmoother(float minCutoff, float beta,
                                                                          float derivativeCutoff) {
  return std::make_unique<OneEuroSmootherB>(minCutoff, beta, derivativeCutoff);
}

void InstallIkHelpersB() { IkHelpersSeam::Install(std::make_shared<IkHelpersFactoryB>()); }

}  // namespace appweave
