#include "app/ui/framework/UpdateCountdown.h"

#include <utility>

#include "platform/engine/base/Time.h"

namespace appweave {

void UpdateCountdown::Start(engine::VisualElement& host, int updates, std::function<void()> action) {
  std::shared_ptr<engine::ScheduledItem> item = item_.lock();
  if (!item || host_ != &host) {
    if (item) item->Pause();
    engine::ScheduledItem& made = host.Execute([this] { Tick(); });
    made.Every(0);
    item = made.shared_from_this();
    item_ = item;
    host_ = &host;
  }
  action_ = std::move(action);
  remaining_ = updates < 1 ? 1 : updates;
  armedFrame_ = engine::Time::frameCount();
  pending_ = true;
  item->ExecuteLater(0);
}

void UpdateCountdown::Pause() {
  pending_ = false;
  if (const auto item = item_.lock()) item->Pause();
}

void UpdateCountdown::Reset() {
  Pause();
  item_.reset();
  host_ = nullptr;
  action_ = nullptr;
}

void UpdateCountdown::Tick() {
  // The frame of the call does not count: its scheduler pass may run after the call.
  if (!pending_ || engine::Time::frameCount() == armedFrame_) return;
  if (--remaining_ > 0) return;
  Pause();
  // The action may start this countdown again: take it out first.
  std::function<void()> action = std::move(action_);
  action_ = nullptr;
  if (action) action();
}

}  // namespace appweave
