#pragma once
// A named span of work the profiler counts: each Begin/End pair (or scope from Auto) adds one
// sample and the time between its ends. Markers of the same name share their counters, as the
// engine's do, and the counters can be read by name. Samples may be taken on any thread; each
// thread nests its own Begin/End pairs. Time comes from the steady clock unless a test sets
// another.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class ProfilerMarker {
 public:
  explicit ProfilerMarker(std::string_view name);

  const std::string& name() const;

  void Begin() const;
  // Ends the latest Begin of this marker on this thread; an End without one is ignored.
  void End() const;

  // Begin now, End when the scope goes.
  class AutoScope {
   public:
    AutoScope(const AutoScope&) = delete;
    AutoScope& operator=(const AutoScope&) = delete;
    ~AutoScope();

   private:
    friend class ProfilerMarker;
    AutoScope(void* counters, int64_t start) : counters_(counters), start_(start) {}
    void* counters_;
    int64_t start_;
  };
  [[nodiscard]] AutoScope Auto() const;

  // Samples ended, and nanoseconds inside them, since start-up or the last ResetCounters.
  int64_t sampleCount() const;
  int64_t elapsedNanoseconds() const;
  // The same for the markers of a name (0 for a name no marker has).
  static int64_t SampleCount(std::string_view name);
  static int64_t ElapsedNanoseconds(std::string_view name);
  // Every marker's counters back to 0 (open samples still end and count).
  static void ResetCounters();

  // The clock samples read, in nanoseconds; null restores the steady clock.
  using Clock = int64_t (*)();
  static void SetClock(Clock clock);

 private:
  void* counters_;
};

}  // namespace engine
