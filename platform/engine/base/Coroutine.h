#pragma once
// Handle of a started routine, returned by MonoBehaviour::StartCoroutine. Copies share one
// running routine. A default-constructed handle refers to nothing and reads as finished.
//
// A routine finishes when its body returns, when it is stopped (through this handle or its host),
// when its host is disabled, deactivated or destroyed, or when it throws. Main thread only.

#include <memory>

namespace engine {

namespace internal {
struct CoroutineState;
}  // namespace internal

class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<internal::CoroutineState> state);

  // True once the routine has ended for any reason (or when the handle refers to nothing).
  bool IsFinished() const;
  // Ends the routine at once; it never resumes again. No effect when already finished.
  void Stop() const;
  // True when the handle refers to a routine (finished or not).
  explicit operator bool() const { return state_ != nullptr; }

  friend bool operator==(const Coroutine& a, const Coroutine& b) { return a.state_ == b.state_; }

  const std::shared_ptr<internal::CoroutineState>& state() const { return state_; }

 private:
  std::shared_ptr<internal::CoroutineState> state_;
};

}  // namespace engine
