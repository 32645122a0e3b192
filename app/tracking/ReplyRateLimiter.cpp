#include "app/tracking/ReplyRateLimiter.h"

namespace appweave {

ReplyRateLimiter::ReplyRateLimiter(int limit, Clock::duration window)
    : window_(window), times_(limit > 0 ? static_cast<std::size_t>(limit) : 0) {}

bool ReplyRateLimiter::TryTake(Clock::time_point now) {
  if (times_.empty()) return false;
  // Once the ring is full, times_[next_] is the reply `limit` places back: this reply may go
  // only when that one is a whole window old.
  if (filled_ == times_.size() && now - times_[next_] < window_) return false;
  times_[next_] = now;
  next_ = (next_ + 1) % times_.size();
  if (filled_ < times_.size()) ++filled_;
  return true;
}

}  // namespace appweave
