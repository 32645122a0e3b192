#pragma once
// Collects log entries while it lives (tests use it to check what was logged). It replaces the
// sink on construction and restores the previous sink on destruction. Entries are recorded
// under a lock, so worker threads may log while a capture is active. Not nestable across threads:
// create and destroy it on one thread.

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/base/Debug.h"

namespace engine {

class LogCapture {
 public:
  struct Entry {
    LogType type;
    std::string message;
  };

  // forward: also pass every entry on to the sink that was installed before.
  explicit LogCapture(bool forward = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy of the entries so far, oldest first.
  std::vector<Entry> Entries() const;
  // Number of entries of the given type.
  size_t Count(LogType type) const;
  // True when some entry of the type contains text.
  bool Contains(LogType type, const std::string& text) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  LogSink previous_;
};

}  // namespace engine
