#pragma once
// ParallelFor: one call per index over a thread pool (oneTBB), joined before it returns.
//
// The body solvers run their limb records through it, one task per record, against shared read-only
// input and disjoint outputs. Contract:
// - fn(i) runs exactly once for every i in [0, count) that is reached, on the caller's thread or a
//   pool thread, in no fixed order; every call has finished when ParallelFor returns.
// - The first exception thrown by a call ends the loop (calls not yet started are skipped) and is
//   rethrown on the caller's thread once the running calls have finished.
// - Every call runs with the caller's floating-point environment (rounding mode, and no
//   flush-to-zero unless the caller has it), so parallel and serial runs give bit-identical floats.
// - ParallelMode::Serial runs the calls in index order on the caller's thread (debugging, and the
//   reference the parallel mode must match). count <= 0 does nothing.
// fn must be safe to call concurrently for different indices; ParallelFor allocates nothing of its
// own per call apart from what the pool needs to schedule tasks.

#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

enum class ParallelMode { Pool, Serial };

namespace internal {
using ParallelBody = void (*)(void* context, int index);
void RunParallelFor(int count, void* context, ParallelBody body, ParallelMode mode);
}  // namespace internal

template <class Fn>
void ParallelFor(int count, Fn&& fn, ParallelMode mode = ParallelMode::Pool) {
  using Callable = std::remove_reference_t<Fn>;
  internal::RunParallelFor(
      count, const_cast<void*>(static_cast<const void*>(std::addressof(fn))),
      [](void* context, int index) { (*static_cast<Callable*>(context))(index); }, mode);
}

}  // namespace engine
