/*
 * Keeps named figures for the whole process that any thread may update or read. Counters, floats
 * and longs sit in separate tables, so one name can exist in each without a clash. Writers create
 * a name on first use through Slot, while readers go through Find or Snapshot and never add one.
 */
#include "app/tracking/RuntimeStats.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace appweave {
namespace {

// One concurrent map of atomics: readers take the shared lock to find the slot and then update
// the atomic; only the creation of a new name takes the exclusive lock.
template <class V>
class AtomicTable {
 public:
  // The reference is used after the lock is released. That holds because entries are never removed
  // and each atomic has its own allocation.
  std::atomic<V>& Slot(std::string_view name) {
    {
      std::shared_lock<std::shared_mutex> lock(mutex_);
      auto it = map_.find(name);
      if (it != map_.end()) return *it->second;
    }
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // Looked up again because another thread may have added the name between the release of the
    // shared lock and this one.
    auto it = map_.find(name);
    if (it == map_.end()) {
      it = map_.emplace(std::string(name), std::make_unique<std::atomic<V>>(V{})).first;
    }
    return *it->second;
  }

  bool Find(std::string_view name, V& out) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto it = map_.find(name);
    if (it == map_.end()) return false;
    out = it->second->load();
    return true;
  }

  // The lock keeps names from being added during the copy but does not stop updates, so values may
  // come from slightly different moments.
  std::map<std::string, V> Snapshot() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    std::map<std::string, V> out;
    for (const auto& [key, value] : map_) out.emplace(key, value->load());
    return out;
  }

 private:
  mutable std::shared_mutex mutex_;
  // std::less<> lets find take a string_view without building a string for each lookup.
  std::map<std::string, std::unique_ptr<std::atomic<V>>, std::less<>> map_;
};

struct Registry {
  AtomicTable<std::int64_t> counters;
  AtomicTable<float> floats;
  AtomicTable<std::int64_t> longs;
  std::atomic<bool> logRotated{false};
};

// The local static is built on first use, and the language makes that initialisation thread-safe.
Registry& Stats() {
  static Registry registry;
  return registry;
}

}  // namespace

void RuntimeStats::IncrementCounter(std::string_view name) {
  // An atomic addition, so increments from several threads are not lost; a new counter starts at 0
  // and becomes 1 here.
  Stats().counters.Slot(name).fetch_add(1);
}

void RuntimeStats::SetFloat(std::string_view name, float value) {
  Stats().floats.Slot(name).store(value);
}

void RuntimeStats::SetLong(std::string_view name, std::int64_t value) {
  Stats().longs.Slot(name).store(value);
}

std::map<std::string, std::int64_t> RuntimeStats::CounterSnapshot() {
  return Stats().counters.Snapshot();
}
std::map<std::string, float> RuntimeStats::FloatSnapshot() { return Stats().floats.Snapshot(); }
std::map<std::string, std::int64_t> RuntimeStats::LongSnapshot() {
  return Stats().longs.Snapshot();
}

std::int64_t RuntimeStats::CounterValue(std::string_view name) {
  std::int64_t value = 0;
  return Stats().counters.Find(name, value) ? value : 0;
}

float RuntimeStats::FloatValue(std::string_view name, float fallback) {
  float value = 0.0f;
  // The fallback is returned only for a name never set; a stored 0 comes back as 0.
  return Stats().floats.Find(name, value) ? value : fallback;
}

std::int64_t RuntimeStats::LongValue(std::string_view name, std::int64_t fallback) {
  std::int64_t value = 0;
  return Stats().longs.Find(name, value) ? value : fallback;
}

// exchange returns the old value, so exactly one caller in the process gets false, even when
// several threads race.
bool RuntimeStats::TestAndSetLogRotated() { return Stats().logRotated.exchange(true); }

}  // namespace appweave
