// Critically damped spring smoothing of a fixed-shape set of float values.
//
// Each value is pulled towards its latest input with a half-life, without
// overshoot and with a continuous velocity. The first step after
// construction or reset() copies the input and fixes the value count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace clipwright {

class SpringSmoother {
 public:
  // halflife and dt in seconds.
  SpringSmoother(float halflife, float dt) : halflife_(halflife), dt_(dt) {}

  // One step towards input. Precondition: after the first step, input has the
  // same size as on that step.
  void smooth(std::span<const float> input);
  void reset() { initialised_ = false; }

  bool initialised() const { return initialised_; }
  std::span<const float> values() const { return values_; }
  std::span<const float> velocities() const { return velocities_; }

 private:
  std::vector<float> values_;
  std::vector<float> velocities_;
  float halflife_;
  float dt_;
  bool initialised_ = false;
};

}  // namespace clipwright
