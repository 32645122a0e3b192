#pragma once
// Suspends a routine until predicate returns true. The scheduler tests the predicate once per
// frame, after Update, beginning in the frame after the one in which it was yielded (so a
// predicate that is already true still costs one frame, and a wait can never spin within a
// frame). An empty predicate counts as true. A predicate that throws ends the routine.

#include <functional>

namespace engine {

struct WaitUntil {
  std::function<bool()> predicate;
};

}  // namespace engine
