#pragma once
// The walk the engine's per-camera and per-frame messages use: every behaviour that is alive,
// enabled and on an active object, in creation order. A behaviour created during the walk is not
// visited; one destroyed during it is skipped. An exception thrown by a message is logged and the
// walk goes on with the next behaviour. Internal to the engine layer; main thread only.

#include <cstddef>
#include <exception>
#include <memory>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/World.h"

namespace engine::internal {

template <class Fn>
void ForEachActiveBehaviour(Fn fn) {
  auto& list = World::Get().behaviours;
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count && i < list.size(); ++i) {
    const std::shared_ptr<MonoBehaviour> b = list[i].lock();
    if (!b || b->IsDestroyed() || !b->isActiveAndEnabled()) continue;
    try {
      fn(*b);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

}  // namespace engine::internal
