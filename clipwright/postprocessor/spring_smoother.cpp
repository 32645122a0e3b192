/*
 * Moves a set of values towards their inputs with one closed-form spring step per call, keeping a
 * value and a velocity for each between calls.
 */
#include "clipwright/postprocessor/spring_smoother.h"

#include <algorithm>

namespace clipwright {

void SpringSmoother::smooth(std::span<const float> input) {
  // A changed input size restarts the smoothing from the new input with zero velocities.
  if (!initialised_ || values_.size() != input.size()) {
    values_.assign(input.begin(), input.end());
    velocities_.assign(input.size(), 0.0f);
    initialised_ = true;
  }
  // Exact critically damped spring step (ln 2 * 4 = 2.7725887) with the
  // usual rational approximation of exp(-x).
  const float y = 2.7725887f / (halflife_ + 1e-5f) * 0.5f;
  const float x = y * dt_;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const float g = input[i];
    // The spring works on the offset from the goal, which is added back afterwards.
    const float j0 = values_[i] - g;
    const float j1 = velocities_[i] + j0 * y;
    values_[i] = e * (j0 + j1 * dt_) + g;
    velocities_[i] = e * (velocities_[i] - j1 * y * dt_);
  }
}

}  // namespace clipwright
