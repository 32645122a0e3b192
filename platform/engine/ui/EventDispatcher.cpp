#include "platform/engine/ui/EventDispatcher.h"

#include <deque>
#include <memory>
#include <vector>

#include "platform/engine/ui/VisualElement.h"

namespace engine {

namespace {

using Path = std::vector<std::shared_ptr<VisualElement>>;

// One path per nesting level (callbacks may send events), kept for reuse; a deque so that a
// deeper level never moves the paths of the levels below it.
struct PathStack {
  std::deque<Path> paths;
  std::size_t depth = 0;
};

std::shared_ptr<VisualElement> Hold(VisualElement& e) {
  std::shared_ptr<VisualElement> held = e.weak_from_this().lock();
  // An element not owned by a shared_ptr (on the stack in a test): hold it without owning.
  return held ? held : std::shared_ptr<VisualElement>(std::shared_ptr<VisualElement>(), &e);
}

// True while path[i] still hangs below path[i + 1] as when the dispatch began.
bool StillInPath(const Path& path, std::size_t i) {
  for (std::size_t k = i; k + 1 < path.size(); ++k) {
    if (path[k]->parent() != path[k + 1].get()) return false;
  }
  return true;
}

}  // namespace

void EventDispatcher::Dispatch(EventBase& event, VisualElement& target) {
  static thread_local PathStack stack;
  if (stack.paths.size() <= stack.depth) stack.paths.resize(stack.depth + 1);
  Path& path = stack.paths[stack.depth];
  ++stack.depth;
  struct Pop {
    PathStack& s;
    Path& p;
    ~Pop() {
      p.clear();
      --s.depth;
    }
  } pop{stack, path};

  path.clear();
  // An event that neither trickles nor bubbles (attach, detach, geometry, each sent to every
  // element a pass touched) is seen by its target alone: holding the whole chain of ancestors
  // would only cost a reference count per level.
  const bool targetOnly = !event.tricklesDown && !event.bubbles;
  if (targetOnly) path.push_back(Hold(target));
  else {
    for (VisualElement* e = &target; e != nullptr; e = e->parent()) path.push_back(Hold(*e));
  }
  event.ResetPropagation();
  event.target = &target;

  // path[0] is the target, path.back() the root.
  if (event.tricklesDown) {
    event.propagationPhase = PropagationPhase::TrickleDown;
    for (std::size_t i = path.size(); i-- > 1;) {
      if (!StillInPath(path, i)) continue;
      event.currentTarget = path[i].get();
      path[i]->InvokeCallbacks(event, true);
      if (event.isPropagationStopped()) break;
    }
  }
  if (!event.isPropagationStopped() && StillInPath(path, 0)) {
    event.propagationPhase = PropagationPhase::AtTarget;
    event.currentTarget = &target;
    target.InvokeCallbacks(event, true);
    if (!event.isImmediatePropagationStopped()) target.InvokeCallbacks(event, false);
  }
  if (event.bubbles && !event.isPropagationStopped()) {
    event.propagationPhase = PropagationPhase::BubbleUp;
    for (std::size_t i = 1; i < path.size(); ++i) {
      if (!StillInPath(path, i)) continue;
      event.currentTarget = path[i].get();
      path[i]->InvokeCallbacks(event, false);
      if (event.isPropagationStopped()) break;
    }
  }
  if (!event.isDefaultPrevented()) {
    event.propagationPhase = PropagationPhase::DefaultAction;
    event.currentTarget = &target;
    target.ExecuteDefaultAction(event);
  }
  event.propagationPhase = PropagationPhase::None;
  event.currentTarget = nullptr;
}

}  // namespace engine
