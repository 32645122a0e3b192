/*
 * Decides on each Tick whether an action is due, runs it and plans the next run. Times are
 * milliseconds kept as doubles, and Tick's caller must pass the same real-time clock that NowMs
 * reads, since re-arming uses NowMs.
 */
#include "platform/engine/ui/ScheduledItem.h"

#include <exception>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"

namespace engine {

namespace {
double NowMs() { return Time::realtimeSinceStartupAsDouble() * 1000.0; }
}  // namespace

ScheduledItem::ScheduledItem(VisualElement& element, std::function<void(TimerState)> action, double nowMs)
    : element_(element), action_(std::move(action)), armedMs_(nowMs), lastRunMs_(nowMs), nextMs_(nowMs) {}

ScheduledItem& ScheduledItem::Every(std::int64_t intervalMs) {
  intervalMs_ = intervalMs < 0 ? 0 : intervalMs;
  return *this;
}

ScheduledItem& ScheduledItem::StartingIn(std::int64_t delayMs) {
  delayMs_ = delayMs < 0 ? 0 : delayMs;
  nextMs_ = armedMs_ + static_cast<double>(delayMs_);
  return *this;
}

ScheduledItem& ScheduledItem::Until(std::function<bool()> condition) {
  until_ = std::move(condition);
  return *this;
}

void ScheduledItem::ExecuteLater(std::int64_t delayMs) {
  delayMs_ = delayMs < 0 ? 0 : delayMs;
  // Resetting lastRunMs_ too makes the next deltaTime count from the re-arming.
  armedMs_ = lastRunMs_ = NowMs();
  nextMs_ = armedMs_ + static_cast<double>(delayMs_);
  active_ = true;
}

void ScheduledItem::Resume() {
  // An active item keeps its pending run; only a stopped one is re-armed.
  if (active_) return;
  armedMs_ = lastRunMs_ = NowMs();
  nextMs_ = armedMs_ + static_cast<double>(delayMs_);
  active_ = true;
}

void ScheduledItem::Tick(double nowMs) {
  if (!active_) return;
  // Asked on every tick of an active item, even when no run is due yet.
  if (until_ && until_()) {
    active_ = false;
    return;
  }
  // A small tolerance: frame times summed in double land a hair short of exact milliseconds.
  if (nowMs + 1e-6 < nextMs_) return;
  TimerState state{static_cast<std::int64_t>(armedMs_), static_cast<std::int64_t>(nowMs),
                   static_cast<std::int64_t>(nowMs - lastRunMs_)};
  lastRunMs_ = nowMs;
  // The next run is settled before the action is called, so an ExecuteLater or Pause made inside
  // the action has the last word.
  if (intervalMs_ < 0) {
    active_ = false;
  } else if (intervalMs_ == 0) {
    nextMs_ = nowMs;
  } else {
    // Counting from the planned time avoids drift. With an interval of 100 due at 100, a tick at
    // 107 plans 200; a tick at 350 would then plan 300, already past, so it plans 450.
    nextMs_ += static_cast<double>(intervalMs_);
    if (nextMs_ + 1e-6 < nowMs) nextMs_ = nowMs + static_cast<double>(intervalMs_);  // fell behind: skip
  }
  // Keep the item alive while its action runs (the action may drop the last reference).
  const auto self = shared_from_this();
  try {
    if (action_) action_(state);
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

}  // namespace engine
