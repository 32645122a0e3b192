// The player's log file and the previous run's copy beside it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"

namespace engine {

namespace {

// StartConsoleLog fills in fd once the file is open; until then -1 makes the sink skip the file.
// The mutex guards fd and keeps lines logged by different threads from mixing.
struct ConsoleLogFile {
  std::mutex mutex;
  int fd = -1;
};

ConsoleLogFile& LogFile() {
  static ConsoleLogFile* file = new ConsoleLogFile();  // outlives every sink that writes to it
  return *file;
}

// Loops because write may take only part of the text. A failure is dropped without a log entry:
// the sink calls this holding the file mutex, which logging would need again.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string Application::consoleLogPath() { return persistentDataPath() + "/Player.log"; }

std::string Application::previousConsoleLogPath() {
  return persistentDataPath() + "/Player-prev.log";
}

bool Application::StartConsoleLog() {
  ConsoleLogFile& file = LogFile();
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    // An open file means an earlier call succeeded; going on would rename the live log away and
    // wrap the sink a second time.
    if (file.fd >= 0) return true;
  }
  const std::string path = consoleLogPath();
  const std::string previous = previousConsoleLogPath();
  // ENOENT is the normal first run, with nothing to keep. After other failures the old file is
  // still there, and O_TRUNC below empties it.
  if (std::rename(path.c_str(), previous.c_str()) != 0 && errno != ENOENT) {
    Debug::LogWarning("Application: cannot keep the previous log as '" + previous +
                      "': " + std::strerror(errno));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                        0600);
  if (fd < 0) {
    Debug::LogError("Application: cannot write the log file '" + path + "': " +
                    std::strerror(errno));
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(file.mutex);
    // Set before the sink goes in, so the first entry that reaches the sink finds an open file.
    file.fd = fd;
  }
  Debug::WrapSink([](const LogSink& previousSink) -> LogSink {
    return [previousSink](LogType type, std::string_view message) {
      if (previousSink) previousSink(type, message);
      ConsoleLogFile& target = LogFile();
      const std::string line = Debug::LineText(type, message);
      std::lock_guard<std::mutex> lock(target.mutex);
      if (target.fd >= 0) WriteAll(target.fd, line);
    };
  });
  return true;
}

}  // namespace engine
