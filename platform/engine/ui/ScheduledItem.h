#pragma once
// An action scheduled on an element (element.schedule().Execute(...)): once at the next UI
// update, or every interval milliseconds (0: once per update), after an optional delay, until a
// condition holds. Runs only while its element is in a panel, on the engine's real-time clock.

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class VisualElement;

struct TimerState {
  std::int64_t start = 0;      // ms when the item was (re)armed
  std::int64_t now = 0;        // ms of this run
  std::int64_t deltaTime = 0;  // ms since the previous run (or since arming)
};

class ScheduledItem : public std::enable_shared_from_this<ScheduledItem> {
 public:
  ScheduledItem(VisualElement& element, std::function<void(TimerState)> action, double nowMs);

  // Repeats every intervalMs (0: once per update). Returns *this for chaining.
  ScheduledItem& Every(std::int64_t intervalMs);
  // First run after delayMs from when the item was created or last re-armed.
  ScheduledItem& StartingIn(std::int64_t delayMs);
  // Stops for good once condition returns true (checked before each run).
  ScheduledItem& Until(std::function<bool()> condition);
  // Re-arms the item to run after delayMs from now (cancels the pending run).
  void ExecuteLater(std::int64_t delayMs);
  void Pause() { active_ = false; }
  // Runs again, its delay counted from now.
  void Resume();
  bool isActive() const { return active_; }
  VisualElement& element() const { return element_; }

  // Runs the action when due at nowMs (the panel's update); a finished item stays inactive.
  void Tick(double nowMs);

 private:
  VisualElement& element_;
  std::function<void(TimerState)> action_;
  std::function<bool()> until_;
  std::int64_t delayMs_ = 0;
  std::int64_t intervalMs_ = -1;  // -1: once
  double armedMs_ = 0.0;
  double lastRunMs_ = 0.0;
  double nextMs_ = 0.0;
  bool active_ = true;
};

}  // namespace engine
