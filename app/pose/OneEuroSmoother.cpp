/*
 * Smooths a scalar in two passes: the input's speed is low-passed first, and its magnitude then
 * sets the cutoff used to smooth the value itself.
 */
#include "app/pose/OneEuroSmoother.h"

#include <cmath>

namespace appweave {
namespace {

// Below 0 gives 0, above 1 gives 1; a NaN passes.
float Clamp01(float a) { return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }

}  // namespace

void OneEuroSmoother::Reset(float value) {
  initialised_ = false;
  lastValue_ = value;
  filteredDerivative_ = 0.0f;
}

float OneEuroSmoother::Alpha(float cutoff, float dt) { return 1.0f / (1.0f + (1.0f / (kTwoPi * cutoff)) / dt); }

float OneEuroSmoother::Filter(float x, float dt) {
  if (dt <= 0.0f) return initialised_ ? lastValue_ : x;
  if (!initialised_) {
    initialised_ = true;
    lastValue_ = x;
    filteredDerivative_ = 0.0f;
    return x;
  }
  const float raw = (x - lastValue_) / dt;
  filteredDerivative_ += Clamp01(Alpha(derivativeCutoff_, dt)) * (raw - filteredDerivative_);
  const float cutoff = minCutoff_ + beta_ * std::fabs(filteredDerivative_);
  // With a cutoff of 1 Hz and dt 0.1 s, Alpha gives about 0.386, so the output moves 38.6 % of the
  // way to x.
  lastValue_ += Clamp01(Alpha(cutoff, dt)) * (x - lastValue_);
  return lastValue_;
}

}  // namespace appweave
