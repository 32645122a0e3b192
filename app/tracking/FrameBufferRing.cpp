/*
 * Hands out pixel buffers by a counter that only grows: the count modulo the number of slots picks
 * the slot, and a lease compares its own number with the shared counter to learn whether its slot
 * has been taken again.
 */
#include "app/tracking/FrameBufferRing.h"

namespace appweave {

bool FrameBufferLease::IsValid() const {
  if (!RingCounter || !Buffer) return false;
  // With three slots, lease number 0 holds while the counter is 1 to 3; lease number 3 takes slot
  // 0 again and moves the counter to 4.
  return RingCounter->load() - Sequence <= RingSize;
}

FrameBufferRing::FrameBufferRing(int bufferCount)
    : counter_(std::make_shared<std::atomic<std::int64_t>>(0)),
      slots_(static_cast<std::size_t>(bufferCount < 1 ? 1 : bufferCount)) {}

FrameBufferLease FrameBufferRing::Lease(std::int32_t width, std::int32_t height) {
  const std::size_t length =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::int64_t sequence = counter_->load();
  auto& slot = slots_[static_cast<std::size_t>(sequence % static_cast<std::int64_t>(slots_.size()))];
  // A buffer still referenced by an older lease is left to its holder.
  if (!slot || slot->size() != length || slot.use_count() > 1) {
    slot = std::make_shared<std::vector<std::uint8_t>>(length);
  }
  FrameBufferLease lease{counter_, sequence, slot, width, height,
                         static_cast<std::int32_t>(slots_.size())};
  counter_->fetch_add(1);
  return lease;
}

std::shared_ptr<const std::vector<std::uint8_t>> FrameBufferRing::SlotBuffer(int slot) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(slot)];
}

}  // namespace appweave
