/*
 * Passes each log message to a replaceable callback or, without one, to standard error. One mutex
 * covers both delivery and replacement, so a swap cannot land in the middle of a message.
 */
#include "app/tracking/TrackingLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace appweave {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

TrackingLog::Sink& CurrentSink() {
  static TrackingLog::Sink sink;
  return sink;
}

void Write(TrackingLogLevel level, std::string_view text) {
  // Held while the sink runs, so a sink must not log through TrackingLog or call SetSink itself.
  std::lock_guard<std::mutex> lock(SinkMutex());
  if (CurrentSink()) {
    CurrentSink()(level, text);
    return;
  }
  const char* tag = level == TrackingLogLevel::kInfo      ? "info"
                    : level == TrackingLogLevel::kWarning ? "warning"
                                                          : "error";
  // The precision bounds the print because a string_view need not end in a null.
  std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

}  // namespace

void TrackingLog::Info(std::string_view text) { Write(TrackingLogLevel::kInfo, text); }
void TrackingLog::Warning(std::string_view text) { Write(TrackingLogLevel::kWarning, text); }
void TrackingLog::Error(std::string_view text) { Write(TrackingLogLevel::kError, text); }

TrackingLog::Sink TrackingLog::SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

}  // namespace appweave
