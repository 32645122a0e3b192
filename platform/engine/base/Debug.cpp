/*
 * Turns log calls into entries handed to one replaceable sink under a mutex. The level-specific
 * calls all end in LogAt, which holds the lock while the sink runs, releases it, and then runs the
 * work the sink queued through AfterLogCall. The queue and the delivering flag are per thread, so
 * that work runs on the thread that logged.
 */
#include "platform/engine/base/Debug.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/math/MathLog.h"

namespace engine {

namespace {

void WriteToStandardError(LogType type, std::string_view message) {
  // The whole line is built first so that it goes out in a single write.
  const std::string line = Debug::LineText(type, message);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The log's state lives in one function-local object so that logging from static constructors
// and destructors of other files is safe.
struct LogState {
  std::mutex mutex;
  LogSink sink;
};

// Work a sink handed over during this thread's current log call (AfterLogCall).
thread_local bool tDelivering = false;
thread_local std::vector<std::function<void()>> tAfterLogCall;

void RunAfterLogCall() {
  while (!tAfterLogCall.empty()) {
    std::vector<std::function<void()>> work;
    // Taken out before running: an item may log, and that nested call can fill and drain the same
    // vector while this loop iterates.
    work.swap(tAfterLogCall);
    for (auto& item : work) item();
  }
}

LogState& State() {
  static LogState* state = [] {
    auto* s = new LogState();  // never destroyed: threads may still log during exit
    // The math module logs its misuse reports through its own hook; route them here.
    SetMathLogSink([](std::string_view message) { Debug::Log(message); });
    return s;
  }();
  return *state;
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void Debug::LogAt(LogType type, std::string_view message) {
  LogState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Declared after the lock, so the flag is cleared before the mutex is released, also when the
    // sink throws.
    struct Delivering {
      Delivering() { tDelivering = true; }
      ~Delivering() { tDelivering = false; }
    } delivering;
    if (state.sink) {
      state.sink(type, message);
    } else {
      WriteToStandardError(type, message);
    }
  }
  RunAfterLogCall();
}

void Debug::AfterLogCall(std::function<void()> work) {
  if (!work) return;
  // This thread holds the mutex here, and work that logs would lock it a second time, so it waits
  // until LogAt has unlocked.
  if (tDelivering) {
    tAfterLogCall.push_back(std::move(work));
  } else {
    work();
  }
}

void Debug::Log(std::string_view message) { LogAt(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { LogAt(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { LogAt(LogType::Error, message); }

void Debug::LogException(const std::exception& exception) {
  LogAt(LogType::Exception, exception.what());
}

void Debug::LogException(std::exception_ptr ptr) {
  if (!ptr) {
    LogAt(LogType::Exception, "unknown exception (none held)");
    return;
  }
  try {
    std::rethrow_exception(ptr);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    LogAt(LogType::Exception, "unknown exception (not derived from std::exception)");
  }
}

LogSink Debug::SetSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  LogSink previous = std::move(state.sink);
  state.sink = std::move(sink);
  // An empty stored sink means standard error; returning the real writer gives callers something
  // they can call or reinstall.
  if (!previous) previous = WriteToStandardError;
  return previous;
}

LogSink Debug::WrapSink(const std::function<LogSink(const LogSink& previous)>& make) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Copied, not moved, so that the old sink stays installed if make throws.
  LogSink previous = state.sink ? state.sink : LogSink(WriteToStandardError);
  state.sink = make(previous);
  return previous;
}

std::string Debug::LineText(LogType type, std::string_view message) {
  std::string line;
  // Room for the longest name: "[Exception] " is 12 characters and the newline makes 13.
  line.reserve(message.size() + 16);
  line += '[';
  line += LogTypeName(type);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

}  // namespace engine
