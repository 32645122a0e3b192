// `MessageQueueStore`: the process-wide part of the message queue, the application's
// IMessageQueue (installed through MessageQueueSeam, so `MessageQueue::Post` anywhere lands
// here). It keeps the posted entries that no view has taken yet and the shared history of
// distinct messages that every view's list replays.
//
// Posting comes from any thread (device bridges and workers post too): a mutex guards both
// collections. The pending entries are bounded: beyond kMessagePendingLimit the oldest is
// dropped and counted, so a process without a message view never grows. The history keeps the
// newest kMessageHistoryLimit entries (a view shows four). Taking and the history are for the
// main thread's display routines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/framework/UiTexts.h"

namespace appweave::ui {

// One message: its text and kind. Equal when both are (texts compared byte for byte).
struct MessageEntry {
  std::string Text;
  MessageKind Kind = MessageKind::Plain;
  friend bool operator==(const MessageEntry&, const MessageEntry&) = default;
};

class MessageQueueStore final : public IMessageQueue {
 public:
  explicit MessageQueueStore(std::size_t pendingLimit = UiTexts::kMessagePendingLimit,
                             std::size_t historyLimit = UiTexts::kMessageHistoryLimit);

  // Queues the entry (any thread); when the queue is full the oldest entry is dropped first.
  void Post(std::string_view text, MessageKind kind) override;
  // Also writes every post to the engine log ("[message <kind>] text", warnings and errors at
  // their level): the headless player, which shows no message view, keeps them that way.
  void SetLogPosts(bool on) { logPosts_.store(on, std::memory_order_relaxed); }
  // Whether an entry waits (any thread).
  bool HasPending() const { return pendingCount_.load(std::memory_order_acquire) > 0; }
  // Moves every waiting entry, oldest first, into out (cleared first; its capacity is kept).
  void TakePending(std::vector<MessageEntry>& out);

  // Appends entry to the history unless it equals the newest entry; true when appended.
  bool AddToHistory(const MessageEntry& entry);
  // The newest count entries of the history, oldest first.
  std::vector<MessageEntry> RecentHistory(std::size_t count) const;
  std::size_t HistorySize() const;

  struct Counts {
    std::uint64_t Posted = 0;
    std::uint64_t Taken = 0;
    std::uint64_t Dropped = 0;
  };
  Counts GetCounts() const;

  // The store of the process, made on first use.
  static const std::shared_ptr<MessageQueueStore>& Shared();
  // Makes Shared() the application's message queue.
  static void Install();

 private:
  const std::size_t pendingLimit_;
  const std::size_t historyLimit_;
  mutable std::mutex mutex_;
  std::deque<MessageEntry> pending_;
  std::deque<MessageEntry> history_;
  std::atomic<std::size_t> pendingCount_{0};
  std::atomic<bool> logPosts_{false};
  Counts counts_;
};

}  // namespace appweave::ui
