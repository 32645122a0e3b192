#include "platform/parallel/ParallelFor.h"

#include <atomic>
#include <exception>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_group.h>

#if defined(__SANITIZE_THREAD__)
#define STUDIO_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STUDIO_TSAN 1
#endif
#endif

#ifdef STUDIO_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace engine::internal {

namespace {

// The pool library is not instrumented, so ThreadSanitizer cannot see the ordering its hand-off
// and join give. These annotations state exactly that ordering: everything the caller did before
// the loop happens before every call, and every call happens before the caller continues.
struct HandOffOrder {
#ifdef STUDIO_TSAN
  void Publish() { __tsan_release(this); }
  void Receive() { __tsan_acquire(this); }
#else
  void Publish() {}
  void Receive() {}
#endif
};

// The first exception of a loop, kept until the caller rethrows it: only the call that turns
// `failed` on writes `error`, and the caller reads it after the join.
struct FirstError {
  std::atomic<bool> failed{false};
  std::exception_ptr error;
};

}  // namespace

void RunParallelFor(int count, void* context, ParallelBody body, ParallelMode mode) {
  if (count <= 0) return;
  if (mode == ParallelMode::Serial || count == 1) {
    for (int i = 0; i < count; ++i) body(context, i);
    return;
  }

  // The context carries the caller's floating-point settings to every task it runs.
  oneapi::tbb::task_group_context group(oneapi::tbb::task_group_context::isolated,
                                        oneapi::tbb::task_group_context::fp_settings);
  group.capture_fp_settings();

  FirstError first;
  HandOffOrder start;
  HandOffOrder finish;
  start.Publish();
  oneapi::tbb::parallel_for(
      oneapi::tbb::blocked_range<int>(0, count, 1),
      [&](const oneapi::tbb::blocked_range<int>& range) {
        start.Receive();
        for (int i = range.begin(); i != range.end(); ++i) {
          if (first.failed.load(std::memory_order_relaxed)) break;
          try {
            body(context, i);
          } catch (...) {
            if (!first.failed.exchange(true)) first.error = std::current_exception();
            group.cancel_group_execution();
            break;
          }
        }
        finish.Publish();
      },
      oneapi::tbb::simple_partitioner(), group);
  finish.Receive();
  if (first.error) std::rethrow_exception(first.error);
}

}  // namespace engine::internal
