#pragma once
// Base of user-defined waits: a routine that yields one is held while keepWaiting() returns true.
// keepWaiting is asked once per frame, after Update, from the frame after the yield on. It runs on
// the main thread; a keepWaiting that throws ends the waiting routine.
//
// Yield one either as std::shared_ptr (shared with the routine until the wait ends), as an
// rvalue (moved into a shared copy), or as an lvalue reference, which must outlive the wait.

namespace engine {

class CustomYieldInstruction {
 public:
  virtual ~CustomYieldInstruction() = default;
  virtual bool keepWaiting() = 0;
};

}  // namespace engine
