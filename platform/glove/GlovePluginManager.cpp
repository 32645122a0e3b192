/*
 * Keeps the current manager in a locked global slot and delivers skeleton updates to its
 * registered listeners on the raising thread. GloveUpdateFeeder drives the same delivery from a
 * thread of its own. Two locks split the work: raiseLock_ spans a whole delivery, lock_ only
 * guards the listener map, and where both are needed raiseLock_ is taken first.
 */
#include "platform/glove/GlovePluginManager.h"

#include <utility>

namespace glove {
namespace {

std::mutex& InstanceLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<GlovePluginManager>& InstanceSlot() {
  static std::shared_ptr<GlovePluginManager> slot;
  return slot;
}

}  // namespace

// The returned reference keeps the manager alive for the caller even if SetInstance replaces it
// meanwhile.
std::shared_ptr<GlovePluginManager> GlovePluginManager::Instance() {
  std::lock_guard<std::mutex> lock(InstanceLock());
  return InstanceSlot();
}

void GlovePluginManager::SetInstance(std::shared_ptr<GlovePluginManager> manager) {
  std::lock_guard<std::mutex> lock(InstanceLock());
  InstanceSlot() = std::move(manager);
}

std::int32_t GlovePluginManager::AddSkeletonListener(SkeletonListener listener) {
  std::lock_guard<std::mutex> lock(lock_);
  const std::int32_t handle = nextHandle_++;
  listeners_.emplace(handle, std::move(listener));
  return handle;
}

void GlovePluginManager::RemoveSkeletonListener(std::int32_t handle) {
  // Waits for a delivery on another thread to end, so the listener is not called afterwards.
  std::lock_guard<std::recursive_mutex> raising(raiseLock_);
  std::lock_guard<std::mutex> lock(lock_);
  listeners_.erase(handle);
}

std::size_t GlovePluginManager::ListenerCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return listeners_.size();
}

void GlovePluginManager::RaiseSkeletons(std::uint64_t stamp, const SkeletonList& skeletons) {
  // Recursive, so a listener may raise again or remove a listener from inside its own call without
  // deadlocking.
  std::lock_guard<std::recursive_mutex> raising(raiseLock_);
  std::vector<SkeletonListener> listeners;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Listeners run from a copy, after lock_ is released, so they can add listeners; one added
    // during a delivery is first called by the next raise.
    for (const auto& entry : listeners_) listeners.push_back(entry.second);
  }
  for (const auto& listener : listeners) listener(stamp, skeletons);
}

void GloveUpdateFeeder::Feed(std::shared_ptr<GlovePluginManager> manager, std::vector<Update> updates) {
  // Assigning to a std::thread that is still joinable would terminate the program, so the previous
  // run is waited for.
  Join();
  thread_ = std::thread([manager = std::move(manager), updates = std::move(updates)] {
    for (const auto& update : updates) manager->RaiseSkeletons(update.Stamp, update.Skeletons);
  });
}

void GloveUpdateFeeder::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace glove
