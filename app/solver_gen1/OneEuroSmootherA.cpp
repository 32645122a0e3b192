/*
 * Low-pass filters a value with a cutoff that rises with the smoothed size of its rate of change.
 * The first sample passes through and seeds the state.
 */
#include "app/solver_gen1/OneEuroSmootherA.h"

#include <cmath>

#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {
constexpr float kTwoPi = 6.2831855f;
}  // namespace

// At cutoff 1 and dt 1/60 this gives about 0.095, so a tenth of the step.
float OneEuroSmootherA::Alpha(float cutoff, float dt) { return 1.0f / (1.0f + (1.0f / (kTwoPi * cutoff)) / dt); }

float OneEuroSmootherA::Filter(float x, float dt) {
  if (dt <= 0.0f) return initialised_ ? value_ : x;
  if (!initialised_) {
    initialised_ = true;
    value_ = x;
    derivative_ = 0.0f;
    return x;
  }
  const float d = x - value_;
  const float rate = d / dt;
  derivative_ += (rate - derivative_) * engine::Mathf::Clamp01(Alpha(derivativeCutoff_, dt));
  const float cutoff = minCutoff_ + beta_ * std::fabs(derivative_);
  value_ += d * engine::Mathf::Clamp01(Alpha(cutoff, dt));
  return value_;
}

}  // namespace appweave
