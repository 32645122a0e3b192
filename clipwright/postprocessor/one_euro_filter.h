// Bank of independent One Euro low-pass filters sharing parameters and a clock.
//
// One filter per scalar channel; the cut-off rises with the filtered speed of
// the signal (min_cutoff + beta * |derivative|). Timestamps are seconds; the
// sampling frequency is re-derived from consecutive distinct timestamps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace clipwright {

struct LowPassFilter {
  float raw = 0.0f;       // last input
  float alpha = 0.0f;     // smoothing factor of the last step
  float filtered = 0.0f;  // last output
  bool initialised = false;
};

class OneEuroFilter {
 public:
  // frequency and cut-offs in Hz.
  OneEuroFilter(float frequency, float min_cutoff, float beta, float d_cutoff);

  // Resizes the bank to count channels, each with fresh filters.
  // Throws std::range_error when a smoothing factor falls outside (0, 1].
  void set_channel_count(std::int32_t count);
  std::int32_t channel_count() const { return static_cast<std::int32_t>(value_filters_.size()); }

  // One step of one existing channel (0 <= channel < channel_count) at time t
  // seconds (-1 leaves the clock alone). Throws std::range_error when a
  // smoothing factor falls outside (0, 1] (a zero cut-off, a negative frequency).
  float filter(std::int32_t channel, float x, float t);

  // Forgets every channel's history and the clock; the frequency stays.
  void clear();

  float frequency() const { return frequency_; }
  float last_time() const { return last_time_; }

 private:
  float alpha(float cutoff) const;

  float frequency_;
  float min_cutoff_;
  float beta_;
  float d_cutoff_;
  std::vector<std::unique_ptr<LowPassFilter>> value_filters_;
  std::vector<std::unique_ptr<LowPassFilter>> derivative_filters_;
  float last_time_ = -1.0f;
};

}  // namespace clipwright
