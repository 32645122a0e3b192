#pragma once
// The run log of clipwright and the process-wide error reporting.
//
// RunLog writes one timestamped line per event to an optional file:
//   2026-01-05T10:20:30.045Z INFO  [cli] message
// WARN and ERROR messages are also echoed (bare) to the console stream. Every file write is
// flushed, so the file is complete up to the last event when the process dies.
// report_error() is the reporting call of the lower layers: it prints to standard error and,
// when a RunLog has installed its hook, records an ERROR line under the log's current stage.
// Single-threaded; only on_fatal_signal may run asynchronously.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace clipwright {

enum RunLogLevel : int32_t { kLogInfo = 0, kLogWarn = 1, kLogError = 2, kLogFatal = 3 };

// Milliseconds since the Unix epoch.
using RunLogClock = int64_t (*)();

class RunLog {
 public:
  // console: where WARN/ERROR messages are echoed (may be null). clock: null means default_clock.
  explicit RunLog(std::FILE* console, RunLogClock clock = nullptr);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Sets the stage used for ERROR lines that arrive through report_error(); null gives "cli".
  void set_stage(const char* name);
  const std::string& stage() const { return stage_; }

  void info(const char* stage, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void warn(const char* stage, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void error(const char* stage, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void log_line(int32_t level, const char* stage, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  void vlog_line(int32_t level, const char* stage, const char* format, va_list args);

  // The file line for one event, without the trailing "\n". ms: milliseconds since the epoch (UTC).
  static std::string format_line(int64_t ms, int32_t level, const char* stage,
                                 const char* message);
  // Five-character level name ("INFO ", "WARN ", "ERROR", "FATAL", "?????").
  static const char* level_name(int32_t level);
  // Wall clock in milliseconds since the Unix epoch.
  static int64_t default_clock();

  // Opens (truncates) the run-log file; on failure warns and returns false, the run goes on.
  bool open_file(const std::string& path);
  bool has_file() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Routes report_error() into this log.
  void install_error_hook();
  // Points the fatal-signal handler at this log's file and installs it for SEGV/ABRT/FPE/ILL.
  void install_signal_handlers();
  // Writes "exit code=%d elapsed=%lld ms", removes the hook and closes the file. Runs once.
  void close(int exit_code);

  // The report_error() hook body: an ERROR line under the current stage.
  static void on_report_error(void* log, const char* message);

 private:
  void release();
  std::FILE* console_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string stage_ = "cli";
  RunLogClock clock_;
  bool hook_installed_ = false;
  bool closed_ = false;
  int64_t start_ns_;
};

// Prints one formatted message (callers begin it with "[clipwright] " and end it with "\n") to
// standard error and hands it, without trailing newlines, to the installed run-log hook.
void report_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fatal-signal handler: writes "FATAL [cli] signal N caught; ..." to standard error and the
// run-log file with async-signal-safe calls, then re-raises the signal with its default action.
void on_fatal_signal(int signal_number);

}  // namespace clipwright
