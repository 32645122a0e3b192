// `LogRateLimiter`: keeps an error that can repeat every frame from flooding the log: the first
// line is written, then at most one line per interval, carrying the number of lines left out
// since the last one written. Times are seconds of any monotonic clock the caller chooses (the
// engine's real time in the application). Not thread-safe: one limiter per owner and thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace appweave {

class LogRateLimiter {
 public:
  explicit LogRateLimiter(double intervalSeconds = 10.0) : interval_(intervalSeconds) {}

  // True when a line is due at now; line then receives message, followed by the count of lines
  // suppressed since the previous one when there were any. False counts the line as suppressed.
  bool Admit(double now, std::string_view message, std::string& line);
  // Admit, then Debug::LogError of the line when it is due.
  void LogError(double now, std::string_view message);

  int64_t Suppressed() const { return suppressed_; }

 private:
  double interval_;
  bool logged_ = false;
  double lastTime_ = 0.0;
  int64_t suppressed_ = 0;
};

}  // namespace appweave
