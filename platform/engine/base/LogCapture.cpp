#include "platform/engine/base/LogCapture.h"

#include <algorithm>

namespace engine {

LogCapture::LogCapture(bool forward) {
  // The new sink keeps its own copy of the previous one, taken in the same locked step that
  // installs it, so entries logged by other threads meanwhile are neither lost nor racing.
  previous_ = Debug::WrapSink([this, forward](const LogSink& previous) -> LogSink {
    LogSink next = forward ? previous : LogSink();
    return [this, next](LogType type, std::string_view message) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(Entry{type, std::string(message)});
      }
      if (next) next(type, message);
    };
  });
}

// previous_ is only touched by the constructing thread.
LogCapture::~LogCapture() { Debug::SetSink(std::move(previous_)); }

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
    return e.type == type && e.message.find(text) != std::string::npos;
  });
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace engine
