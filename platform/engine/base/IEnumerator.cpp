#include "platform/engine/base/IEnumerator.h"

#include <stdexcept>

namespace engine {

struct IEnumerator::Frame {
  explicit Frame(Handle h) : handle(h) {}
  ~Frame() {
    if (handle) handle.destroy();
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  Handle handle;
  bool running = false;
};

namespace {
const YieldItem kNullItem;
}  // namespace

IEnumerator::IEnumerator(Handle handle) : frame_(std::make_shared<Frame>(handle)) {}

bool IEnumerator::MoveNext() {
  if (!frame_ || frame_->handle.done()) return false;
  if (frame_->running) {
    // Resuming a coroutine that is executing is undefined behaviour; refuse it instead.
    throw std::logic_error("a routine tried to advance itself while it was running");
  }
  // Keep the frame alive even if the body drops the last other reference to it.
  std::shared_ptr<Frame> keep = frame_;
  keep->running = true;
  keep->handle.promise().current = YieldItem();
  keep->handle.resume();
  keep->running = false;
  promise_type& promise = keep->handle.promise();
  if (promise.exception) {
    std::exception_ptr error = std::move(promise.exception);
    promise.exception = nullptr;
    std::rethrow_exception(error);
  }
  return !keep->handle.done();
}

const YieldItem& IEnumerator::Current() const {
  if (!frame_ || frame_->handle.done()) return kNullItem;
  return frame_->handle.promise().current;
}

bool IEnumerator::IsFinished() const { return !frame_ || frame_->handle.done(); }

}  // namespace engine
