// `OscClock`: the steady high-resolution clock of the streamer's links and remote control, in
// nanosecond ticks. Tests switch it to a virtual time (SetVirtual) that only they advance; the
// receiving thread reads it too, so the switch is atomic.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace appweave {

class OscClock {
 public:
  static constexpr std::int64_t kTicksPerSecond = 1'000'000'000;

  static std::int64_t Now() {
    if (virtual_.load(std::memory_order_acquire)) return virtualNow_.load(std::memory_order_acquire);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  // Virtual time starting at ticks (never 0: 0 means "never" in the stamps).
  static void SetVirtual(std::int64_t ticks) {
    virtualNow_.store(ticks, std::memory_order_release);
    virtual_.store(true, std::memory_order_release);
  }
  static void Advance(std::int64_t ticks) { virtualNow_.fetch_add(ticks, std::memory_order_acq_rel); }
  static void AdvanceSeconds(double seconds) { Advance(static_cast<std::int64_t>(seconds * kTicksPerSecond)); }
  static void UseSteadyClock() { virtual_.store(false, std::memory_order_release); }

 private:
  static inline std::atomic<bool> virtual_{false};
  static inline std::atomic<std::int64_t> virtualNow_{1};
};

}  // namespace appweave
