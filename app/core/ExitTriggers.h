// `ExitTriggers`: handlers subscribed to the two ways the studio scene ends for the user: a page
// change (PageTracker's event) and the telemetry's closing notice. Unsubscribe (or destruction)
// removes both. Main thread only.
#pragma once

#include <functional>

namespace appweave {

class ExitTriggers {
 public:
  ExitTriggers() = default;
  ~ExitTriggers() { Unsubscribe(); }
  ExitTriggers(const ExitTriggers&) = delete;
  ExitTriggers& operator=(const ExitTriggers&) = delete;

  // Replaces any earlier subscription.
  void Subscribe(std::function<void()> onPageChanged, std::function<void()> onClosing);
  void Unsubscribe();
  bool Subscribed() const { return pageHandler_ != 0 || closingHandler_ != 0; }

 private:
  int pageHandler_ = 0;
  int closingHandler_ = 0;
};

}  // namespace appweave
