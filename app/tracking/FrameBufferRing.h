// Ring of N reusable RGB pixel buffers for decoded camera images. Leases rotate through the
// slots; a lease stays valid until N further leases have been taken. A buffer is shared with the
// leases that use it, so it stays alive while any lease holds it, and a slot whose buffer is still
// held by a lease gets a fresh buffer instead of being overwritten under its reader.
// Lease is called by one thread (the receiving thread); leases may be read on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace appweave {

class FrameBufferRing;

struct FrameBufferLease {
  std::shared_ptr<const std::atomic<std::int64_t>> RingCounter;
  std::int64_t Sequence = 0;
  std::shared_ptr<std::vector<std::uint8_t>> Buffer;  // width * height * 3 bytes, RGB
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t RingSize = 0;

  // True while the lease's slot has not been handed out again (counter - sequence <= N).
  bool IsValid() const;
};

class FrameBufferRing {
 public:
  explicit FrameBufferRing(int bufferCount);

  // Takes the next slot for a width x height RGB image; width and height must be positive.
  FrameBufferLease Lease(std::int32_t width, std::int32_t height);

  std::int64_t Counter() const { return counter_->load(); }
  int Size() const { return static_cast<int>(slots_.size()); }
  // The buffer currently held by a slot (tests); may be null.
  std::shared_ptr<const std::vector<std::uint8_t>> SlotBuffer(int slot) const;

 private:
  std::shared_ptr<std::atomic<std::int64_t>> counter_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<std::vector<std::uint8_t>>> slots_;
};

}  // namespace appweave
