/*
 * Turns log events into lines of a flushed file and echoes the more serious ones to a console
 * stream. The RunLog logging calls meet in vlog_line, while report_error prints on its own and
 * reaches the file through a process-wide hook. The hook and the descriptor used by the
 * fatal-signal handler are globals, so release detaches them before the file is closed. Opening
 * the file and installing the signal handlers may happen in either order, since both steps update
 * the descriptor.
 */
#include "clipwright/pipeline/run_log.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>

namespace clipwright {
namespace {

// Longer messages are cut to 4095 characters plus the terminating NUL.
constexpr size_t kMessageBytes = 4096;

// Process-wide: the report_error() hook and the descriptor the fatal-signal handler writes to.
// main() owns the one RunLog that sets them; the signal handler only reads the descriptor.
void (*g_error_hook)(void*, const char*) = nullptr;
void* g_error_hook_context = nullptr;
// This type may be assigned in normal code while a signal handler reads it. The value -1 means
// there is no file, and the handler skips it.
volatile sig_atomic_t g_fatal_fd = -1;

// Monotonic time, so a change of the wall clock during a run does not distort the elapsed time
// that close() logs.
int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Writes all of text with the raw write call; stops at the first call that writes nothing.
void write_all_raw(int fd, const char* text, size_t length) {
  while (length > 0) {
    // write may accept only part of the text, so the loop goes on from the first byte not yet
    // taken.
    const ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

}  // namespace

RunLog::RunLog(std::FILE* console, RunLogClock clock)
    : console_(console), clock_(clock ? clock : &RunLog::default_clock),
      start_ns_(steady_now_ns()) {}

RunLog::~RunLog() { release(); }

// Detaches the error hook and the fatal-signal descriptor, then closes the file; safe to call twice.
void RunLog::release() {
  // Only a log that installed the hook clears it. The descriptor below is reset regardless, which
  // relies on there being one owner.
  if (hook_installed_) {
    g_error_hook = nullptr;
    g_error_hook_context = nullptr;
    hook_installed_ = false;
  }
  // Reset before fclose: the system may give the same number to the next file opened, and the
  // handler would then write into that one.
  g_fatal_fd = -1;
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

void RunLog::set_stage(const char* name) { stage_ = name ? name : "cli"; }

// The stage given here labels this line alone; stage_ is neither read nor changed.
void RunLog::info(const char* stage, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlog_line(kLogInfo, stage, format, args);
  va_end(args);
}

void RunLog::warn(const char* stage, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlog_line(kLogWarn, stage, format, args);
  va_end(args);
}

void RunLog::error(const char* stage, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlog_line(kLogError, stage, format, args);
  va_end(args);
}

void RunLog::log_line(int32_t level, const char* stage, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vlog_line(level, stage, format, args);
  va_end(args);
}

// Formats once into a local buffer, because a va_list cannot be walked a second time, and both
// outputs then share that text. The console test excludes only the info level, so fatal and
// unknown levels are echoed too.
void RunLog::vlog_line(int32_t level, const char* stage, const char* format, va_list args) {
  char message[kMessageBytes];
  if (std::vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
  if (level != kLogInfo && console_) {
    std::fputs(message, console_);
    std::fputc('\n', console_);
    std::fflush(console_);
  }
  if (file_) {
    const std::string line = format_line(clock_(), level, stage, message);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
}

std::string RunLog::format_line(int64_t ms, int32_t level, const char* stage,
                                const char* message) {
  // Floor division so that times before the epoch still give a millisecond field in 0..999.
  int64_t seconds = ms / 1000;
  int64_t millis = ms % 1000;
  // For ms = -1 the division gives 0 seconds and -1 millisecond; the correction makes that -1 and
  // 999, printed as 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  std::string line = stamp;
  line += ' ';
  line += level_name(level);
  line += " [";
  line += stage ? stage : "";
  line += "] ";
  line += message ? message : "";
  return line;
}

const char* RunLog::level_name(int32_t level) {
  switch (level) {
    case kLogInfo: return "INFO ";
    case kLogWarn: return "WARN ";
    case kLogError: return "ERROR";
    case kLogFatal: return "FATAL";
    default: return "?????";
  }
}

int64_t RunLog::default_clock() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool RunLog::open_file(const std::string& path) {
  if (file_) {
    g_fatal_fd = -1;
    std::fclose(file_);
    file_ = nullptr;
  }
  // Stored even when the open below fails, so has_file(), not path(), tells whether a file is in
  // use.
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    warn("cli", "[clipwright] cannot open run log %s (continuing without it)", path.c_str());
    return false;
  }
  g_fatal_fd = fileno(file_);
  return true;
}

// Stores a bare pointer to this log, which must outlive the hook; the destructor detaches it
// through release().
void RunLog::install_error_hook() {
  g_error_hook = &RunLog::on_report_error;
  g_error_hook_context = this;
  hook_installed_ = true;
}

void RunLog::install_signal_handlers() {
  g_fatal_fd = file_ ? fileno(file_) : -1;
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) std::signal(sig, &on_fatal_signal);
}

void RunLog::close(int exit_code) {
  if (closed_) return;
  closed_ = true;
  // Must come before release(), which closes the file this line goes to. The division drops
  // fractions: 1,999,999 ns is logged as 1 ms.
  info("cli", "exit code=%d elapsed=%lld ms", exit_code,
       static_cast<long long>((steady_now_ns() - start_ns_) / 1000000));
  release();
}

// Writes to the file only, as report_error has already printed the message; going through
// vlog_line would echo it to the console as well.
void RunLog::on_report_error(void* log, const char* message) {
  auto* self = static_cast<RunLog*>(log);
  if (!self || !self->file_) return;
  const std::string line = format_line(self->clock_(), kLogError, self->stage_.c_str(), message);
  std::fwrite(line.data(), 1, line.size(), self->file_);
  std::fputc('\n', self->file_);
  std::fflush(self->file_);
}

void report_error(const char* format, ...) {
  char buffer[kMessageBytes];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return;
  std::fputs(buffer, stderr);
  // A cut message lost its newline; keep standard error line-oriented.
  if (static_cast<size_t>(length) >= sizeof buffer) std::fputc('\n', stderr);
  std::fflush(stderr);
  if (g_error_hook) {
    // The hook ends the line itself, so newlines left in the message would produce blank lines in
    // the file.
    size_t n = std::strlen(buffer);
    while (n > 0 && buffer[n - 1] == '\n') buffer[--n] = '\0';
    g_error_hook(g_error_hook_context, buffer);
  }
}

// Builds the number by hand because snprintf is not async-signal-safe. Digits arrive lowest first
// and are then reversed: 42 yields '2', '4' and becomes "42". The do-while form still yields one
// digit for 0.
void on_fatal_signal(int signal_number) {
  char digits[12];
  size_t count = 0;
  unsigned value = signal_number < 0 ? 0u : static_cast<unsigned>(signal_number);
  char reversed[12];
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < 10);
  for (size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  static const char kHead[] = "FATAL [cli] signal ";
  static const char kTail[] = " caught; see the last INFO line for the stage\n";
  const int fds[2] = {2, static_cast<int>(g_fatal_fd)};
  for (int fd : fds) {
    if (fd < 0) continue;
    write_all_raw(fd, kHead, sizeof kHead - 1);
    write_all_raw(fd, digits, count);
    write_all_raw(fd, kTail, sizeof kTail - 1);
  }
  // Without this reset the raised signal would enter this handler again instead of ending the
  // process.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace clipwright
