// A deferred call counted in scheduler updates: Start(host, n, action) runs the action once, on
// the n-th UI scheduler update after the call (n <= 0 counts as 1); starting again before that
// restarts the count with the new action, and Pause cancels it. Updates are counted from the
// frame after the call, so a call made while a frame's UI step runs (from an event or another
// scheduled action) waits for the next frame like a call made between frames.
//
// One scheduled item of the host is made on first use and re-armed afterwards (the engine keeps
// every item an element ever scheduled), so restarting allocates nothing beyond the action.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class UpdateCountdown {
 public:
  UpdateCountdown() = default;
  ~UpdateCountdown() { Pause(); }
  UpdateCountdown(const UpdateCountdown&) = delete;
  UpdateCountdown& operator=(const UpdateCountdown&) = delete;

  void Start(engine::VisualElement& host, int updates, std::function<void()> action);
  void Pause();
  // True while a count runs (started and neither finished nor paused).
  bool pending() const { return pending_; }
  // Forgets the host's item (its host is being dropped); pauses it first.
  void Reset();

 private:
  void Tick();

  std::weak_ptr<engine::ScheduledItem> item_;
  const engine::VisualElement* host_ = nullptr;
  std::function<void()> action_;
  int remaining_ = 0;
  int armedFrame_ = -1;
  bool pending_ = false;
};

}  // namespace appweave
