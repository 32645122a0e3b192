// `OneEuroSmoother`: a scalar One Euro low-pass filter (Casiez, Roussel and Vogel, 2012): an
// exponential smoother whose cutoff frequency rises with the signal's speed, so slow motion is
// smoothed strongly and fast motion passes with little lag. The root stages of both body solver
// generations own one each (min cutoff 2.0, beta 0.35, derivative cutoff 1.0), which is why it
// lives with the kinematics both build on.
//
// Frequencies in Hz, dt in seconds. Allocation-free, no transcendental function per step. One
// owner, one thread.
#pragma once

namespace appweave {

class OneEuroSmoother {
 public:
  // The single-precision 2 pi of the filter's time constants.
  static constexpr float kTwoPi = 6.2831855f;

  OneEuroSmoother(float minCutoff, float beta, float derivativeCutoff)
      : minCutoff_(minCutoff), beta_(beta), derivativeCutoff_(derivativeCutoff) {}

  // Uninitialised again, the last value set to value, the derivative to 0: the next sample with a
  // positive dt passes unchanged.
  void Reset(float value);
  // 1 / (1 + tau / dt) with tau = 1 / (2 pi cutoff); not clamped.
  static float Alpha(float cutoff, float dt);
  // One step. dt <= 0 returns the last value (x before the first sample) and changes nothing; the
  // first sample with a positive dt passes unchanged. The derivative is taken against the previous
  // output. A NaN dt counts as positive and carries NaN into the state.
  float Filter(float x, float dt);

  bool Initialised() const { return initialised_; }
  float LastValue() const { return lastValue_; }
  float FilteredDerivative() const { return filteredDerivative_; }
  float MinCutoff() const { return minCutoff_; }
  float Beta() const { return beta_; }
  float DerivativeCutoff() const { return derivativeCutoff_; }

 private:
  bool initialised_ = false;
  float lastValue_ = 0.0f;
  float filteredDerivative_ = 0.0f;
  float minCutoff_;
  float beta_;
  float derivativeCutoff_;
};

}  // namespace appweave
