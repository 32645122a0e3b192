/*
 * Counts samples and elapsed time per marker name. A marker holds a pointer to counters in a
 * process-wide registry, so the mutex is needed to look up a name or reset, while taking a sample
 * only adds to atomics. Begin and End pair up through a per-thread list; an AutoScope carries its
 * own start time instead.
 */
#include "platform/engine/runtime/ProfilerMarker.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct Counters {
  std::string name;
  std::atomic<int64_t> samples{0};
  std::atomic<int64_t> nanoseconds{0};
};

struct Registry {
  std::mutex mutex;
  // Markers keep raw pointers to these counters, so entries must stay for the life of the process.
  // The transparent comparator lets a string_view be looked up without building a string.
  std::map<std::string, std::unique_ptr<Counters>, std::less<>> byName;  // never shrinks
};

Registry& GetRegistry() {
  // Process-wide, shared by every thread (guarded by its mutex).
  static Registry registry;
  return registry;
}

Counters* Find(std::string_view name, bool create) {
  Registry& r = GetRegistry();
  // Held across lookup and insertion, so two threads making the same name end up with one entry.
  std::lock_guard<std::mutex> lock(r.mutex);
  const auto it = r.byName.find(name);
  if (it != r.byName.end()) return it->second.get();
  // Reading an unknown name by SampleCount or ElapsedNanoseconds adds no entry.
  if (!create) return nullptr;
  auto counters = std::make_unique<Counters>();
  counters->name = std::string(name);
  Counters* raw = counters.get();
  r.byName.emplace(std::string(name), std::move(counters));
  return raw;
}

int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::atomic<ProfilerMarker::Clock> g_clock{nullptr};

int64_t Now() {
  const ProfilerMarker::Clock clock = g_clock.load(std::memory_order_acquire);
  return clock != nullptr ? clock() : SteadyNow();
}

// The two relaxed additions are separate, so a reader on another thread may see the sample before
// its time.
void AddSample(void* counters, int64_t start) {
  auto* c = static_cast<Counters*>(counters);
  c->samples.fetch_add(1, std::memory_order_relaxed);
  c->nanoseconds.fetch_add(Now() - start, std::memory_order_relaxed);
}

// This thread's open Begin calls, latest last.
std::vector<std::pair<void*, int64_t>>& OpenSamples() {
  // Being per thread, a Begin can only be closed by an End on the same thread.
  thread_local std::vector<std::pair<void*, int64_t>> open;
  return open;
}

}  // namespace

ProfilerMarker::ProfilerMarker(std::string_view name) : counters_(Find(name, true)) {}

const std::string& ProfilerMarker::name() const { return static_cast<Counters*>(counters_)->name; }

void ProfilerMarker::Begin() const { OpenSamples().emplace_back(counters_, Now()); }

void ProfilerMarker::End() const {
  auto& open = OpenSamples();
  // Searches from the latest, and pairs may overlap: with A then B open, ending A removes index 0
  // and leaves B open.
  for (size_t i = open.size(); i > 0; --i) {
    if (open[i - 1].first != counters_) continue;
    const int64_t start = open[i - 1].second;
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(i - 1));
    AddSample(counters_, start);
    return;
  }
}

// Does not enter the open list, so End cannot close it; the scope's destructor adds the sample.
ProfilerMarker::AutoScope ProfilerMarker::Auto() const { return AutoScope(counters_, Now()); }

ProfilerMarker::AutoScope::~AutoScope() { AddSample(counters_, start_); }

int64_t ProfilerMarker::sampleCount() const {
  return static_cast<Counters*>(counters_)->samples.load(std::memory_order_relaxed);
}

int64_t ProfilerMarker::elapsedNanoseconds() const {
  return static_cast<Counters*>(counters_)->nanoseconds.load(std::memory_order_relaxed);
}

int64_t ProfilerMarker::SampleCount(std::string_view name) {
  const Counters* c = Find(name, false);
  return c != nullptr ? c->samples.load(std::memory_order_relaxed) : 0;
}

int64_t ProfilerMarker::ElapsedNanoseconds(std::string_view name) {
  const Counters* c = Find(name, false);
  return c != nullptr ? c->nanoseconds.load(std::memory_order_relaxed) : 0;
}

void ProfilerMarker::ResetCounters() {
  Registry& r = GetRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Zeroes the counters in place, because erasing entries would leave markers with dangling
  // pointers.
  for (auto& [name, c] : r.byName) {
    c->samples.store(0, std::memory_order_relaxed);
    c->nanoseconds.store(0, std::memory_order_relaxed);
  }
}

// Change it with no samples open, or a sample's start and end come from different clocks.
void ProfilerMarker::SetClock(Clock clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace engine
