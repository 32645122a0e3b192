#pragma once
// The engine's log. Every call is thread-safe: entries are delivered to the sink one at a time,
// in the order the calls took the log's lock. The default sink writes "[Type] message" and a
// newline to standard error. Tests replace the sink (see LogCapture) to read what was logged.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/base/LogType.h"

namespace engine {

// Receives one entry: its severity and the message without a trailing newline.
using LogSink = std::function<void(LogType type, std::string_view message)>;

class Debug {
 public:
  Debug() = delete;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  // Logs the exception's type-independent text (what()) at the Exception level.
  static void LogException(const std::exception& exception);
  // Logs the exception held by ptr; a null ptr or a non-std exception gives a fixed text.
  static void LogException(std::exception_ptr ptr);
  // Logs at the given level.
  static void LogAt(LogType type, std::string_view message);
  // The text an entry is written as: "[Type] message" and a newline.
  static std::string LineText(LogType type, std::string_view message);

  // Installs sink and returns the previous one; an empty sink restores the standard-error sink.
  // The sink is called under the log's lock, so it must not log itself.
  static LogSink SetSink(LogSink sink);
  // Replaces the sink with make(previous sink) in one step under the log's lock, so no entry can
  // fall between the two; returns the previous sink. make must not log.
  static LogSink WrapSink(const std::function<LogSink(const LogSink& previous)>& make);

  // Runs work on the calling thread once the log call now delivering an entry has released the
  // log's lock (works queued by one call run in order). A sink hands over this way what may
  // log itself. Called outside a sink, work runs at once.
  static void AfterLogCall(std::function<void()> work);
};

}  // namespace engine
