/*
 * Forwards a handle's queries and stops to the shared routine state, treating a handle without
 * state as already finished.
 */
#include "platform/engine/base/Coroutine.h"

#include "platform/engine/base/CoroutineScheduler.h"

namespace engine {

Coroutine::Coroutine(std::shared_ptr<internal::CoroutineState> state) : state_(std::move(state)) {}

bool Coroutine::IsFinished() const { return !state_ || state_->finished; }

void Coroutine::Stop() const {
  if (state_) internal::CoroutineScheduler::Stop(*state_);
}

}  // namespace engine
