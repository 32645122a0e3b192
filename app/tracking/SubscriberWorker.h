// Typed layer of a stream subscriber: parses frames into items of type T on the worker thread
// and hands them to the main thread through a bounded queue that drops its oldest items.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "app/tracking/RuntimeStats.h"
#include "app/tracking/SubscriberWorkerBase.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

template <class T>
class SubscriberWorker : public SubscriberWorkerBase {
 public:
  using SubscriberWorkerBase::SubscriberWorkerBase;

  // Parses one frame; throws on malformed input. Worker thread.
  virtual T Parse(std::span<const std::uint8_t> bytes) = 0;

  // Removes and returns the oldest item; false when the queue is empty.
  virtual bool TryDequeue(T& item) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (queue_.empty()) return false;
    item = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

  // Takes every queued item and keeps the newest; false (and `item` reset) when none was queued.
  // The main thread's way of taking items.
  virtual bool DrainLatest(std::optional<T>& item) {
    item.reset();
    T next;
    while (TryDequeue(next)) item = std::move(next);
    return item.has_value();
  }
  // Alias used by the application core.
  bool TryGetLatest(std::optional<T>& item) { return DrainLatest(item); }

  int QueueLimit() const { return queueLimit_; }
  std::size_t QueuedCount() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return queue_.size();
  }
  void ClearQueue() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
  }

  // Enqueues an item and drops the oldest beyond the limit, one warning and one dropped-counter
  // increment each. Called by the worker thread; public so that tests can fill the queue.
  void Enqueue(T item) {
    int dropped = 0;
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      queue_.push_back(std::move(item));
      while (queue_.size() > static_cast<std::size_t>(queueLimit_)) {
        queue_.pop_front();
        ++dropped;
      }
    }
    for (int i = 0; i < dropped; ++i) {
      RuntimeStats::IncrementCounter(DroppedCounterKey());
      engine::Debug::LogWarning("Subscriber queue full, dropped oldest " + TypeName() + " item");
    }
  }

 protected:
  void SetQueueLimit(int limit) { queueLimit_ = limit < 1 ? 1 : limit; }

  void ParseAndEnqueue(std::span<const std::uint8_t> bytes) override { Enqueue(Parse(bytes)); }

 private:
  int queueLimit_ = 20;
  mutable std::mutex queueMutex_;
  std::deque<T> queue_;
};

}  // namespace appweave
