/*
 * Searches for the x at which a model's output meets the target, holding x, y = F(x), the residual
 * r and the squared error together so that they describe the last accepted point. A pass builds
 * the Jacobian around that point, solves the damped normal equations for a step and tries the step
 * at shrinking lengths. The damping lambda carries the outcome over to the next pass.
 */
#include "app/ik/LevenbergMarquardt.h"

#include <algorithm>
#include <cmath>

namespace appweave {

using engine::Vector3;

// y must be F at this same x and h must not be zero: an offset of 0.001 in y at h = 0.001 would
// shift the derivatives by 1.
Matrix3x3 LevenbergMarquardt::Jacobian(const ISolverModel& model, Vector3 x, float h, Vector3 y) {
  const Vector3 cx = (model.Evaluate(x + Vector3(h, 0.0f, 0.0f), nullptr) - y) / h;
  const Vector3 cy = (model.Evaluate(x + Vector3(0.0f, h, 0.0f), nullptr) - y) / h;
  const Vector3 cz = (model.Evaluate(x + Vector3(0.0f, 0.0f, h), nullptr) - y) / h;
  return Matrix3x3(cx, cy, cz);
}

SolveResult LevenbergMarquardt::Solve(const ISolverModel& model, const ISolverState& state, Vector3 target,
                                      const LevenbergMarquardtSettings& settings) {
  const Vector3 x0 = model.InitialGuess(state, target);
  Vector3 y = model.Evaluate(x0, nullptr);
  Vector3 r = y - target;
  float error = r.sqrMagnitude();
  Vector3 x = x0;
  const float toleranceSq = settings.tolerance * settings.tolerance;
  if (error <= toleranceSq) return {true, 0, x0, x0, std::sqrt(error)};

  float lambda = std::min(std::max(settings.lambda0, settings.lambdaMin), settings.lambdaMax);
  for (int32_t i = 1; i <= settings.maxIterations; ++i) {
    const Matrix3x3 j = Jacobian(model, x, settings.step, y);
    const Matrix3x3 jt = j.Transpose();
    Matrix3x3 a = jt * j;
    a.m00 += lambda;
    a.m11 += lambda;
    a.m22 += lambda;
    const Vector3 b = -(jt * r);
    Vector3 delta;
    // A failed solve uses up an iteration and leaves x alone, so the next pass differs only in its
    // larger lambda.
    if (!a.Solve(delta, b)) {
      lambda = std::min(lambda * 10.0f, settings.lambdaMax);
      continue;
    }
    float s = 1.0f;
    bool accepted = false;
    for (int32_t attempt = 0; attempt < 8; ++attempt) {
      const Vector3 xn = x + delta * s;
      const Vector3 yn = model.Evaluate(xn, nullptr);
      const float en = (yn - target).sqrMagnitude();
      if (en < error) {
        if (en <= toleranceSq) return {true, i, xn, x0, std::sqrt(en)};
        lambda = std::max(lambda * 0.3f, settings.lambdaMin);
        x = xn;
        y = yn;
        r = yn - target;
        error = en;
        accepted = true;
        break;
      }
      // The eight tries scale delta by 1, 1/2, 1/4 and so on down to 1/128.
      s *= 0.5f;
    }
    if (!accepted) lambda = std::min(lambda * 10.0f, settings.lambdaMax);
  }
  return {false, settings.maxIterations, x, x0, std::sqrt(error)};
}

}  // namespace appweave
