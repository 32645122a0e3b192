#include "platform/engine/runtime/LogCapture.h"

#include <algorithm>

namespace engine {

LogCapture::LogCapture(bool forward) {
  // The previous sink is only written here, before the new sink can run.
  previous_ = Debug::SetSink([this, forward](LogType type, std::string_view message) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      entries_.push_back(Entry{type, std::string(message)});
    }
    if (forward && previous_) previous_(type, message);
  });
}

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
