/*
 * Evaluates a cubic ramp that leaves 0 with zero slope and reaches height at u = width with the
 * given end slope. Value and Slope log a width that is not positive and return 0, while IsMonotone
 * and LimitSlope handle it silently.
 */
#include "app/ik/ClearanceRamp.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "app/ik/IkTexts.h"
#include "app/ik/LogRateLimiter.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/math/Mathf.h"

namespace appweave {

namespace {

// The ramp's functions are static, so their one limiter is too; any thread may call them.
void LogWidthError() {
  static std::mutex mutex;
  static LogRateLimiter limiter;
  std::string line;
  bool due = false;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    due = limiter.Admit(engine::Time::realtimeSinceStartupAsDouble(), ik_texts::kPelvisCrossingNotPositive, line);
  }
  // Logs after the lock is released, so other threads do not wait on the log call.
  if (due) engine::Debug::LogError(line);
}

}  // namespace

// Divides by width unchecked, so width must be positive. With width 2, height 1 and slope 0, u = 1
// gives 0.5; slope 1 lowers that to 0.25.
float ClearanceRamp::Evaluate(float u, float width, float height, float slope) {
  const float x = std::clamp(u, 0.0f, width) / width;
  const float x2 = x * x;
  const float x3 = x2 * x;
  return height * (3.0f * x2 - 2.0f * x3) + slope * width * (x3 - x2);
}

float ClearanceRamp::Value(float u, float width, float height, float slope) {
  if (width <= 0.0f) {
    LogWidthError();
    return 0.0f;
  }
  return Evaluate(u, width, height, slope);
}

float ClearanceRamp::Slope(float u, float width, float height, float slope) {
  if (width <= 0.0f) {
    LogWidthError();
    return 0.0f;
  }
  const float x = std::clamp(u, 0.0f, width) / width;
  return (height * (6.0f * x - 6.0f * x * x) + slope * width * (3.0f * x * x - 2.0f * x)) / width;
}

bool ClearanceRamp::IsMonotone(float width, float height, float slope) {
  if (width <= 0.0f) return false;
  const float s = height / width;
  // The derivative keeps one sign exactly when the end slope lies between 0 and three times the
  // average slope s; height 1 over width 2 allows 0 to 1.5.
  if (s > 0.0f) return slope >= 0.0f && slope <= 3.0f * s;
  if (s < 0.0f) return slope >= 3.0f * s && slope <= 0.0f;
  return engine::Mathf::Approximately(slope, 0.0f);
}

float ClearanceRamp::LimitSlope(float width, float height, float slope) {
  if (width <= 0.0f) return 0.0f;
  const float s = height / width;
  if (s == 0.0f) return 0.0f;
  if (s > 0.0f) return slope < 0.0f ? 0.0f : std::min(slope, 3.0f * s);
  return std::clamp(slope, 3.0f * s, 0.0f);
}

}  // namespace appweave
