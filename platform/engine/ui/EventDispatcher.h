#pragma once
// Sends an event along its target's path: trickle-down callbacks from the root to the target's
// parent, then the target's (trickle-down, then bubbling), then bubbling callbacks up to the
// root, then the target's default action. An element removed from the path during the dispatch
// gets no more of it. A throwing callback is logged and the dispatch goes on.

namespace engine {

class EventBase;
class VisualElement;

class EventDispatcher {
 public:
  EventDispatcher() = delete;
  static void Dispatch(EventBase& event, VisualElement& target);
};

}  // namespace engine
