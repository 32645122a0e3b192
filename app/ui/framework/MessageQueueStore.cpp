/*
 * Takes messages from posting threads into a bounded queue, hands them over in one batch to
 * whoever drains it, and keeps a bounded history beside it. One mutex guards both deques and the
 * counts, while an atomic copy of the queue's length lets callers poll without locking. Draining
 * doesn't fill the history: the caller offers each taken entry back through AddToHistory.
 */
#include "app/ui/framework/MessageQueueStore.h"

#include <algorithm>
#include <utility>

#include "platform/engine/base/Debug.h"

namespace appweave::ui {

// A limit of 0 becomes 1, so Post never calls pop_front on an empty queue.
MessageQueueStore::MessageQueueStore(std::size_t pendingLimit, std::size_t historyLimit)
    : pendingLimit_(std::max<std::size_t>(1, pendingLimit)), historyLimit_(std::max<std::size_t>(1, historyLimit)) {}

void MessageQueueStore::Post(std::string_view text, MessageKind kind) {
  if (logPosts_.load(std::memory_order_relaxed)) {
    const std::string line = "[message " + std::to_string(static_cast<int>(kind)) + "] " + std::string(text);
    if (kind == MessageKind::Error) {
      engine::Debug::LogError(line);
    } else if (kind == MessageKind::Warning) {
      engine::Debug::LogWarning(line);
    } else {
      engine::Debug::Log(line);
    }
  }
  // The text is copied before the lock is taken, which keeps the locked section short.
  MessageEntry entry{std::string(text), kind};
  const std::lock_guard<std::mutex> lock(mutex_);
  // With a limit of 3 and three entries waiting, a fourth post removes the first and the length
  // stays 3. Posted still counts the removed entry.
  if (pending_.size() >= pendingLimit_) {
    pending_.pop_front();
    ++counts_.Dropped;
  }
  pending_.push_back(std::move(entry));
  ++counts_.Posted;
  // Stored under the lock so the copy can't fall out of step with the queue.
  pendingCount_.store(pending_.size(), std::memory_order_release);
}

void MessageQueueStore::TakePending(std::vector<MessageEntry>& out) {
  out.clear();
  const std::lock_guard<std::mutex> lock(mutex_);
  for (MessageEntry& entry : pending_) out.push_back(std::move(entry));
  // Must come before clear(): moving the entries out leaves the deque's size unchanged.
  counts_.Taken += pending_.size();
  pending_.clear();
  pendingCount_.store(0, std::memory_order_release);
}

bool MessageQueueStore::AddToHistory(const MessageEntry& entry) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Only the newest entry is compared: A, B, A are three entries.
  if (!history_.empty() && history_.back() == entry) return false;
  history_.push_back(entry);
  if (history_.size() > historyLimit_) history_.pop_front();
  return true;
}

std::vector<MessageEntry> MessageQueueStore::RecentHistory(std::size_t count) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Ten entries and a count of 4 start at index 6; three entries start at 0, since the unsigned
  // subtraction would wrap.
  const std::size_t first = history_.size() > count ? history_.size() - count : 0;
  return std::vector<MessageEntry>(history_.begin() + static_cast<std::ptrdiff_t>(first), history_.end());
}

std::size_t MessageQueueStore::HistorySize() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return history_.size();
}

MessageQueueStore::Counts MessageQueueStore::GetCounts() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

const std::shared_ptr<MessageQueueStore>& MessageQueueStore::Shared() {
  static const std::shared_ptr<MessageQueueStore> shared = std::make_shared<MessageQueueStore>();
  return shared;
}

void MessageQueueStore::Install() { MessageQueueSeam::Install(Shared()); }

}  // namespace appweave::ui
