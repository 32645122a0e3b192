// Log entry points of the tracking intake. Messages go to a replaceable sink (tests capture it);
// by default they are printed to standard error. Thread-safe.
#pragma once

#include <functional>
#include <string_view>

namespace appweave {

enum class TrackingLogLevel { kInfo, kWarning, kError };

class TrackingLog {
 public:
  using Sink = std::function<void(TrackingLogLevel, std::string_view)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);

  // Replaces the sink; an empty function restores the default. Returns the previous sink.
  static Sink SetSink(Sink sink);
};

}  // namespace appweave
