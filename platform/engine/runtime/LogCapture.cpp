/*
 * Records the log messages that reach the debug sink while it lives, passing them on to the sink
 * it replaced if asked. The constructor installs a lambda holding this and the destructor puts the
 * old sink back, so captures that overlap must end in reverse order. One mutex guards the entries
 * and the saved sink.
 */
#include "platform/engine/runtime/LogCapture.h"

#include <algorithm>

namespace engine {

LogCapture::LogCapture(bool forward) {
  // Held while installing, so a thread that logs at once waits until previous_ is set.
  std::lock_guard<std::mutex> hold(mutex_);
  previous_ = Debug::SetSink([this, forward](LogType type, std::string_view message) {
    LogSink next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back(Entry{type, std::string(message)});
      if (forward) next = previous_;
    }
    // Runs with the mutex released, so the next sink may read this capture without deadlocking.
    if (next) next(type, message);
  });
}

LogCapture::~LogCapture() {
  LogSink previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = previous_;
  }
  Debug::SetSink(std::move(previous));
}

std::vector<LogCapture::Entry> LogCapture::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

size_t LogCapture::Count(LogType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [type](const Entry& e) { return e.type == type; }));
}

bool LogCapture::Contains(LogType type, const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    // An empty text is found in every message.
    return e.type == type && e.message.find(text) != std::string::npos;
  });
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace engine
