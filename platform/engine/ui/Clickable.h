#pragma once
// The click manipulator: press with the left button captures the pointer and sets :active;
// releasing over the element calls the clicked actions. Attach with element.AddManipulator-style
// construction: Clickable(element) registers its callbacks on element for the element's life.

#include <functional>
#include <vector>

#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

class Clickable {
 public:
  explicit Clickable(VisualElement& target);
  ~Clickable();
  Clickable(const Clickable&) = delete;
  Clickable& operator=(const Clickable&) = delete;

  // Adds an action run on each click; returns an id for RemoveClicked.
  int AddClicked(std::function<void()> action);
  int AddClickedWithEventInfo(std::function<void(EventBase&)> action);
  void RemoveClicked(int id);
  // Runs the click actions as a click would (keyboard submit, scripts).
  void Invoke(EventBase& event);

 private:
  struct Action {
    int id;
    std::function<void(EventBase&)> fn;
  };
  VisualElement& target_;
  std::vector<Action> actions_;
  std::vector<CallbackId> callbacks_;
  int nextId_ = 0;
  bool active_ = false;
};

}  // namespace engine
