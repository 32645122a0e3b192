#include "app/ui/framework/ToneSpec.h"

#include <algorithm>
#include <cmath>

namespace appweave::ui {

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kFadeSeconds = 0.01f;
constexpr float kAmplitude = 0.25f;
}  // namespace

float ToneSpec::SampleAt(std::int32_t i) const {
  const float t = static_cast<float>(i) / static_cast<float>(kSampleRate);
  const float ramp = std::clamp(std::min(t, Duration - t) / kFadeSeconds, 0.0f, 1.0f);
  return std::sin(kTwoPi * Frequency * t) * (ramp * kAmplitude);
}

std::int32_t ToneSpec::SampleCount() const {
  const float n = Duration * static_cast<float>(kSampleRate);
  // Truncated toward zero; a negative, huge or NaN duration gives no samples rather than overflow.
  if (!(n >= 1.0f)) return 0;
  return n >= 2147483520.0f ? 2147483520 : static_cast<std::int32_t>(n);
}

}  // namespace appweave::ui
