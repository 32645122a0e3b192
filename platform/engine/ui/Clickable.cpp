/*
 * Turns pointer events on the target into clicks. A left press sets active_ and captures the
 * pointer, moves update the pressed look, and a left release ends the press and calls Invoke if
 * the point is inside the target. Losing the capture ends the press without a click.
 */
#include "platform/engine/ui/Clickable.h"

#include <algorithm>
#include <exception>

#include "platform/engine/base/Debug.h"

namespace engine {

Clickable::Clickable(VisualElement& target) : target_(target) {
  callbacks_.push_back(target_.RegisterCallback<PointerDownEvent>([this](PointerDownEvent& e) {
    if (e.button != 0 || !target_.enabledInHierarchy()) return;
    active_ = true;
    target_.CapturePointer(e.pointerId);
    target_.SetPseudoState(kPseudoActive, true);
    e.StopPropagation();
  }));
  callbacks_.push_back(target_.RegisterCallback<PointerMoveEvent>([this](PointerMoveEvent& e) {
    if (!active_) return;
    target_.SetPseudoState(kPseudoActive, target_.ContainsPoint(target_.WorldToLocal(Vector2(e.position.x, e.position.y))));
  }));
  callbacks_.push_back(target_.RegisterCallback<PointerUpEvent>([this](PointerUpEvent& e) {
    if (!active_ || e.button != 0) return;
    // The press ends before Invoke, so actions run with active_ and the pressed look already
    // cleared.
    active_ = false;
    target_.SetPseudoState(kPseudoActive, false);
    target_.ReleasePointer(e.pointerId);
    // Enabled is tested again because the target may have been disabled since the press.
    if (target_.ContainsPoint(target_.WorldToLocal(Vector2(e.position.x, e.position.y))) && target_.enabledInHierarchy()) {
      Invoke(e);
    }
    e.StopPropagation();
  }));
  callbacks_.push_back(target_.RegisterCallback<PointerCaptureOutEvent>([this](PointerCaptureOutEvent&) {
    active_ = false;
    target_.SetPseudoState(kPseudoActive, false);
  }));
}

Clickable::~Clickable() {
  // The handlers capture this, so they must go before this object does; target_ is a plain
  // reference and must still be alive here.
  for (CallbackId id : callbacks_) target_.UnregisterCallback(id);
}

int Clickable::AddClicked(std::function<void()> action) {
  return AddClickedWithEventInfo([a = std::move(action)](EventBase&) { a(); });
}

int Clickable::AddClickedWithEventInfo(std::function<void(EventBase&)> action) {
  // The first id is 1, and removing an action does not free its id for reuse.
  actions_.push_back(Action{++nextId_, std::move(action)});
  return nextId_;
}

void Clickable::RemoveClicked(int id) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [id](const Action& a) { return a.id == id; }),
                 actions_.end());
}

void Clickable::Invoke(EventBase& event) {
  // A copy: an action may add or remove actions.
  const std::vector<Action> actions = actions_;
  for (const Action& a : actions) {
    // Each action has its own try, so one that throws does not keep the later ones from running.
    try {
      a.fn(event);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

}  // namespace engine
