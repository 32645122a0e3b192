// The glove plugin's manager: one instance while the plugin runs (none otherwise) with the
// skeleton event, which delivers a 64-bit stamp and the skeleton list of every update to its
// listeners on the thread that raised it. A feeder stands in for the plugin's own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/glove/GloveSkeleton.h"

namespace glove {

class GlovePluginManager {
 public:
  using SkeletonList = std::optional<std::vector<GloveSkeleton>>;
  using SkeletonListener = std::function<void(std::uint64_t stamp, const SkeletonList& skeletons)>;

  // The running plugin's manager; null when the plugin is not loaded.
  static std::shared_ptr<GlovePluginManager> Instance();
  // Installs (or with null removes) the instance.
  static void SetInstance(std::shared_ptr<GlovePluginManager> manager);

  // Returns a handle for RemoveSkeletonListener. Once RemoveSkeletonListener returns, the listener
  // is not called again (a delivery running on another thread is waited for).
  std::int32_t AddSkeletonListener(SkeletonListener listener);
  void RemoveSkeletonListener(std::int32_t handle);
  std::size_t ListenerCount() const;

  // Raises the skeleton event (any thread).
  void RaiseSkeletons(std::uint64_t stamp, const SkeletonList& skeletons);

 private:
  mutable std::mutex lock_;
  std::recursive_mutex raiseLock_;
  std::int32_t nextHandle_ = 1;
  std::map<std::int32_t, SkeletonListener> listeners_;
};

// Raises a sequence of updates on a thread of its own.
class GloveUpdateFeeder {
 public:
  struct Update {
    std::uint64_t Stamp = 0;
    GlovePluginManager::SkeletonList Skeletons;
  };
  GloveUpdateFeeder() = default;
  ~GloveUpdateFeeder() { Join(); }
  GloveUpdateFeeder(const GloveUpdateFeeder&) = delete;
  GloveUpdateFeeder& operator=(const GloveUpdateFeeder&) = delete;
  void Feed(std::shared_ptr<GlovePluginManager> manager, std::vector<Update> updates);
  void Join();

 private:
  std::thread thread_;
};

}  // namespace glove
