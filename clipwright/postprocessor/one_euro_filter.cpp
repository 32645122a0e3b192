#include "clipwright/postprocessor/one_euro_filter.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace clipwright {
namespace {

void check_alpha(float a) {
  // Written as a rejection test so that a NaN passes, as the filter always has.
  if (a <= 0.0f || a > 1.0f) {
    throw std::range_error("alpha should be in (0.0., 1.0] and its current value is " +
                           std::to_string(a));
  }
}

// One step of f with smoothing factor a: the first sample passes through, later ones blend
// into the previous output. Throws (leaving f untouched) when a is outside (0, 1].
float low_pass_step(LowPassFilter& f, float x, float a) {
  check_alpha(a);
  f.alpha = a;
  float y = x;
  if (f.initialised) {
    y = (1.0f - a) * f.filtered + a * x;
  } else {
    f.initialised = true;
  }
  f.raw = x;
  f.filtered = y;
  return y;
}

}  // namespace

OneEuroFilter::OneEuroFilter(float frequency, float min_cutoff, float beta, float d_cutoff)
    : frequency_(frequency), min_cutoff_(min_cutoff), beta_(beta), d_cutoff_(d_cutoff) {}

float OneEuroFilter::alpha(float cutoff) const {
  const auto tau = static_cast<float>(1.0 / (6.283185307179586 * static_cast<double>(cutoff)));
  const float te = 1.0f / frequency_;
  return 1.0f / (1.0f + tau / te);
}

void OneEuroFilter::set_channel_count(std::int32_t count) {
  if (count < 0) count = 0;
  value_filters_.resize(static_cast<std::size_t>(count));
  derivative_filters_.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < value_filters_.size(); ++i) {
    auto value = std::make_unique<LowPassFilter>();
    value->alpha = alpha(min_cutoff_);
    check_alpha(value->alpha);
    auto derivative = std::make_unique<LowPassFilter>();
    derivative->alpha = alpha(d_cutoff_);
    check_alpha(derivative->alpha);
    value_filters_[i] = std::move(value);
    derivative_filters_[i] = std::move(derivative);
  }
}

float OneEuroFilter::filter(std::int32_t channel, float x, float t) {
  if (t != -1.0f && t != last_time_) {
    if (last_time_ == -1.0f) {
      last_time_ = t;
    } else {
      frequency_ = 1.0f / (t - last_time_);
      last_time_ = t;
    }
  }
  LowPassFilter& value = *value_filters_[static_cast<std::size_t>(channel)];
  LowPassFilter& derivative = *derivative_filters_[static_cast<std::size_t>(channel)];

  // The derivative is taken against the previous filtered output.
  const float dx = value.initialised ? (x - value.filtered) * frequency_ : 0.0f;
  const float edx = low_pass_step(derivative, dx, alpha(d_cutoff_));
  const float cutoff = min_cutoff_ + beta_ * std::fabs(edx);
  return low_pass_step(value, x, alpha(cutoff));
}

void OneEuroFilter::clear() {
  for (auto* list : {&value_filters_, &derivative_filters_}) {
    for (auto& f : *list) {
      f->raw = 0.0f;
      f->filtered = 0.0f;
      f->initialised = false;
    }
  }
  last_time_ = -1.0f;
}

}  // namespace clipwright
