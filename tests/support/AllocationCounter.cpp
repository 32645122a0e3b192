/*
 * Replaces the global operator new and delete so that allocations through them update three
 * process-wide counters: calls made, bytes held and the highest level of those bytes. The new
 * forms lead to Allocate, which takes memory from the C heap and records it through Track; the
 * delete forms lead to Release, which subtracts the block before freeing it. Both sides measure a
 * block by its usable size, so a block takes off exactly what it added. Direct malloc calls are
 * not counted.
 */
#include "tests/support/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made by other files' static constructors are counted
// correctly. Relaxed order is enough because no other data is published through these counters.
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_heap{0};
std::atomic<long long> g_peak{0};

void Track(void* p) {
  // The usable size can be larger than the size asked for, so the byte counts can exceed the sum
  // of the requests.
  const auto size = static_cast<long long>(malloc_usable_size(p));
  // fetch_add returns the value before the addition; adding size again gives the level this
  // allocation reached.
  const long long now = g_heap.fetch_add(size, std::memory_order_relaxed) + size;
  long long peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this level is stored or another thread
  // has recorded one at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

// Every form allocates with malloc (aligned_alloc for over-aligned types) so free releases all.
void* Allocate(std::size_t size, std::size_t alignment) {
  // Counted before memory is requested, so a failed attempt counts too.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // operator new must return a non-null pointer for size zero, but malloc(0) may return null,
  // which would look like a failure.
  if (size == 0) size = 1;
  // The size is rounded up to a multiple of the alignment, as aligned_alloc requires in C11: 100
  // bytes at alignment 64 become 128. Callers without an alignment pass 0 and get malloc.
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size);
  if (p != nullptr) Track(p);
  return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  // The size must be read before free, after which the pointer is no longer valid.
  g_heap.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

long long test_support::AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
long long test_support::HeapBytes() { return g_heap.load(std::memory_order_relaxed); }
long long test_support::HeapPeak() { return g_peak.load(std::memory_order_relaxed); }
// Restarts from the bytes held now, not from zero, so growth is measured above memory already in
// use.
void test_support::ResetHeapPeak() { g_peak.store(g_heap.load(std::memory_order_relaxed), std::memory_order_relaxed); }

// GCC pairs the replaced new with malloc after inlining and warns on the matching free; the pair
// is consistent here (every form allocates with malloc and releases with free).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
// The nothrow forms call Allocate directly, so failure comes back as null instead of an exception.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
// The delete forms can ignore the size and alignment they are given: Release reads the size from
// the block, and free accepts memory from both malloc and aligned_alloc.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
#pragma GCC diagnostic pop
