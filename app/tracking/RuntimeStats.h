// Process-wide, thread-safe registry of named live statistics: counters that only grow, float
// gauges and 64-bit integer gauges. Writers may run on any thread; once a name exists a write is
// a map look-up plus an atomic operation, with no allocation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class RuntimeStats {
 public:
  // Adds 1 to the counter `name`, creating it with count 1. No increment is lost under
  // concurrent callers.
  static void IncrementCounter(std::string_view name);
  // Sets the float gauge `name` (created on first use).
  static void SetFloat(std::string_view name, float value);
  // Sets the 64-bit gauge `name` (created on first use).
  static void SetLong(std::string_view name, std::int64_t value);

  // Snapshots for the sampling routine and for tests; ordered by name. A name never written
  // reads as absent.
  static std::map<std::string, std::int64_t> CounterSnapshot();
  static std::map<std::string, float> FloatSnapshot();
  static std::map<std::string, std::int64_t> LongSnapshot();

  // Current count of a counter, 0 when it does not exist.
  static std::int64_t CounterValue(std::string_view name);
  // Current value of a gauge; `fallback` when it does not exist.
  static float FloatValue(std::string_view name, float fallback = 0.0f);
  static std::int64_t LongValue(std::string_view name, std::int64_t fallback = 0);

  // A routine (not started) that appends one line per second of unscaled time to the statistics
  // log in the persistent data folder, labelled `label`; the caller starts it on a behaviour.
  static engine::IEnumerator CreateSamplingRoutine(std::string label);

  // True once the first sampling routine of the process has rotated the log; the first caller
  // that gets false has the duty of rotating.
  static bool TestAndSetLogRotated();
};

}  // namespace appweave
