#pragma once
// OneEuroSmootherA: a scalar One Euro low-pass filter (an adaptive cutoff that rises with the
// signal's speed, so slow motion is smoothed strongly and fast motion follows with little lag).
// Frequencies in Hz, dt in seconds. One owner, one thread.

namespace appweave {

class OneEuroSmootherA {
 public:
  OneEuroSmootherA(float minCutoff, float beta, float derivativeCutoff)
      : minCutoff_(minCutoff), beta_(beta), derivativeCutoff_(derivativeCutoff) {}

  // The filtered value. dt <= 0 returns the last value (x before the first sample) and changes
  // nothing; the first sample is taken as it is.
  float Filter(float x, float dt);
  void Reset(float value) {
    initialised_ = false;
    value_ = value;
    derivative_ = 0.0f;
  }
  // 1 / (1 + (1 / (2 pi cutoff)) / dt), unclamped.
  static float Alpha(float cutoff, float dt);

  bool Initialised() const { return initialised_; }
  float Value() const { return value_; }
  float Derivative() const { return derivative_; }

 private:
  bool initialised_ = false;
  float value_ = 0.0f;
  float derivative_ = 0.0f;
  float minCutoff_;
  float beta_;
  float derivativeCutoff_;
};

}  // namespace appweave
