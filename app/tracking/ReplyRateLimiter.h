// Bounds how many replies go out in any one-second span: a sliding window over the times of the
// last `limit` replies. A counter that restarts every second would let up to twice the limit out
// within a moment around the restart; here a reply is allowed only once the reply `limit` places
// before it has left the window, so every window-long span holds at most `limit` replies.
// Not thread-safe: one receiver thread takes the replies.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace appweave {

class ReplyRateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // At most `limit` replies per `window` (a limit of 0 or less allows none).
  explicit ReplyRateLimiter(int limit, Clock::duration window = std::chrono::seconds(1));

  // True, counting the reply, when fewer than `limit` replies were allowed in the window that
  // ends at `now` (the half-open span (now - window, now]); false otherwise, counting nothing.
  // `now` must not go backwards between calls.
  bool TryTake(Clock::time_point now);

 private:
  Clock::duration window_;
  // Times of the last allowed replies, oldest at next_ once the ring is full.
  std::vector<Clock::time_point> times_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace appweave
