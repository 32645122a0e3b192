#pragma once
// What the coroutine scheduler needs of a routine's host: whether the host is still active. A
// routine whose host is destroyed, disabled or on an inactive object is stopped instead of
// resumed. The scheduler keeps its host alive through a shared_ptr and asks only this, so it sits
// below the object model; MonoBehaviour implements it.

namespace engine {

class ICoroutineHost {
 public:
  // True while routines started on this host may resume. Main thread only.
  virtual bool IsCoroutineHostActive() const = 0;

 protected:
  ~ICoroutineHost() = default;
};

}  // namespace engine
