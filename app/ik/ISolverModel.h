// `ISolverModel`: the model function F(x) of the three-parameter Levenberg-Marquardt solve, with
// the starting guess for a target. An evaluation can describe itself in a model-specific state
// record (`ISolverState`), which the caller owns and passes in to be filled; the solver passes
// none, and a later InitialGuess reads a state filled by an earlier evaluation.
#pragma once

#include "platform/engine/math/Vector3.h"

namespace appweave {

// Base of a model's evaluation record (the spine curve model's is CurveFrame).
class ISolverState {
 public:
  virtual ~ISolverState() = default;
};

class ISolverModel {
 public:
  virtual ~ISolverModel() = default;
  // F(x); when state is not null it receives this evaluation's record.
  virtual engine::Vector3 Evaluate(engine::Vector3 x, ISolverState* state) const = 0;
  // Starting parameters for target, from a state an earlier Evaluate filled. A state of another
  // model throws engine::NullReferenceException.
  virtual engine::Vector3 InitialGuess(const ISolverState& state, engine::Vector3 target) const = 0;
};

}  // namespace appweave
