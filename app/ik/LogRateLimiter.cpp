/*
 * Decides whether a repeating message is due, and makes the next written line report how many were
 * held back.
 */
#include "app/ik/LogRateLimiter.h"

#include "app/ik/IkTexts.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

bool LogRateLimiter::Admit(double now, std::string_view message, std::string& line) {
  // With an interval of 10 and a line written at 0, calls at 3 and 7 are counted; one at 10 is
  // written.
  if (logged_ && now - lastTime_ < interval_) {
    ++suppressed_;
    return false;
  }
  line.assign(message);
  if (suppressed_ > 0) {
    line += ik_texts::kSuppressedPrefix;
    line += std::to_string(suppressed_);
    line += ik_texts::kSuppressedSuffix;
  }
  logged_ = true;
  lastTime_ = now;
  suppressed_ = 0;
  return true;
}

void LogRateLimiter::LogError(double now, std::string_view message) {
  std::string line;
  if (Admit(now, message, line)) engine::Debug::LogError(line);
}

}  // namespace appweave
