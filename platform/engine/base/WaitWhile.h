#pragma once
// Suspends a routine while predicate returns true; tested like WaitUntil (once per frame, from
// the next frame on). An empty predicate counts as false. A predicate that throws ends the routine.

#include <functional>

namespace engine {

struct WaitWhile {
  std::function<bool()> predicate;
};

}  // namespace engine
