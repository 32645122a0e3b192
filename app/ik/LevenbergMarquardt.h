// `LevenbergMarquardt`: a damped Gauss-Newton solve of three unknowns against three residuals:
// the x for which model F(x) reaches a target point. Forward-difference Jacobian, normal
// equations J^T J + lambda I solved by Cramer's rule, a halving line search of up to 8 tries.
// Allocation-free; stateless (thread-safe as far as the model is).
#pragma once

#include <cstdint>

#include "app/ik/ISolverModel.h"
#include "app/ik/Matrix3x3.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

struct SolveResult {
  bool Converged = false;
  int32_t Iterations = 0;    // 0 when the start met the tolerance; maxIterations without convergence
  engine::Vector3 Solution;  // the last accepted parameters (Start when none was accepted)
  engine::Vector3 Start;     // the initial guess
  float Error = 0.0f;        // |F(Solution) - target|
};

struct LevenbergMarquardtSettings {
  int32_t maxIterations = 20;
  float tolerance = 1e-4f;  // on |F(x) - target|
  float step = 0.001f;      // forward-difference step
  float lambda0 = 0.001f;
  float lambdaMin = 1e-6f;
  float lambdaMax = 1e6f;
};

class LevenbergMarquardt {
 public:
  LevenbergMarquardt() = delete;

  // Starts at model.InitialGuess(state, target). Each iteration costs three evaluations for the
  // Jacobian and one to eight for the line search; singular normal equations or a rejected step
  // raise the damping tenfold (up to lambdaMax), an accepted step lowers it to 0.3 of itself.
  static SolveResult Solve(const ISolverModel& model, const ISolverState& state, engine::Vector3 target,
                           const LevenbergMarquardtSettings& settings);
  // Forward differences: column k is (F(x + h e_k) - y) / h, with y = F(x) given.
  static Matrix3x3 Jacobian(const ISolverModel& model, engine::Vector3 x, float h, engine::Vector3 y);
};

}  // namespace appweave
