/*
 * Polls a fixed path from a coroutine until an acceptable file appears, then reads it, deletes it
 * and passes its text on. Step drives everything: Acceptable first judges the path, then
 * ReadPlainFile checks type and size again on the opened descriptor, because the file can change
 * in between. Start delivers the text through an AsyncResult, while CreateWaitRoutine leaves it in
 * the watcher. Once finished_ is set, later steps do nothing.
 */
#include "app/tracking/HandoffFileWatcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "app/tracking/LinkConstants.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

// The shared pointer is taken by value so that the coroutine keeps the watcher alive between
// frames.
engine::IEnumerator HandoffFileWatcher::CreateWaitRoutine(
    std::shared_ptr<HandoffFileWatcher> watcher) {
  while (watcher->Step(engine::Time::time())) co_yield nullptr;
}

namespace {

engine::IEnumerator HandoffWaitRoutine(std::shared_ptr<HandoffFileWatcher> watcher,
                                       std::shared_ptr<AsyncResult<std::string>> result) {
  while (watcher->Step(engine::Time::time())) co_yield nullptr;
  if (watcher->Result()) result->SetResult(*watcher->Result());
}

}  // namespace

std::shared_ptr<AsyncResult<std::string>> HandoffFileWatcher::Start(engine::MonoBehaviour& host) {
  auto result = std::make_shared<AsyncResult<std::string>>();
  auto watcher = std::make_shared<HandoffFileWatcher>(engine::Application::persistentDataPath());
  host.StartCoroutine(HandoffWaitRoutine(std::move(watcher), result));
  return result;
}

HandoffFileWatcher::HandoffFileWatcher(std::filesystem::path persistentDataPath)
    : folder_(std::move(persistentDataPath)) {}

std::string HandoffFileWatcher::FilePath() const {
  return folder_.string() + std::string(link_constants::kHandoffSeparator) +
         std::string(link_constants::kHandoffFileName);
}

bool HandoffFileWatcher::Acceptable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // symlink_status reports a link itself instead of its target, so size and time are queried only
  // for a regular file. A failing query also refuses: on error file_size returns the largest value
  // and last_write_time the earliest time.
  const fs::file_status status = fs::symlink_status(path, error);
  std::string refusal;
  if (!fs::is_regular_file(status)) {
    refusal = "not a plain file";
  } else if (fs::file_size(path, error) > link_constants::kHandoffMaxBytes) {
    refusal = "larger than " + std::to_string(link_constants::kHandoffMaxBytes) + " bytes";
  } else if (fs::last_write_time(path, error) < startedAt_ - std::chrono::seconds(link_constants::kHandoffStaleSlackSeconds)) {
    refusal = "written before the wait began";
  }
  if (refusal.empty() && !error) return true;
  if (refusal.empty()) refusal = error.message();
  // A refused item that cannot be removed is met again at every check; comparing with the last
  // reason avoids repeating the warning.
  if (refusal != lastRefusal_) {
    lastRefusal_ = refusal;
    engine::Debug::LogWarning("Hand-off file refused (" + refusal + "): " + path);
  }
  // Removing a link leaves its target alone. A folder that still has contents stays in place.
  fs::remove(path, error);
  return false;
}

namespace {

// The whole file, read without following a link; none when it cannot be read or grows over the
// limit meanwhile.
std::optional<std::string> ReadPlainFile(const std::string& path) {
  // O_NOFOLLOW makes the open fail if the name has become a link, and O_NONBLOCK keeps a pipe
  // without a writer from stalling the engine's frame.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[4096];
  while (ok) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    // Tested after every chunk, so a growing file can exceed the limit in memory by at most one
    // buffer.
    ok = text.size() <= link_constants::kHandoffMaxBytes;
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

}  // namespace

bool HandoffFileWatcher::Step(float now) {
  if (finished_) return false;
  const std::string path = FilePath();
  if (!started_) {
    started_ = true;
    startedAt_ = std::filesystem::file_time_type::clock::now();
    nextCheck_ = now;
    engine::Debug::Log("Waiting for hand-off file " + path);
  }
  if (now < nextCheck_) return true;
  std::error_code error;
  // Using the link's own status means that even a dangling link counts as present and reaches
  // Acceptable, which removes it.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)) || !Acceptable(path)) {
    nextCheck_ = now + 0.5f;
    return true;
  }
  // Set before reading, so a failed read ends the wait too.
  finished_ = true;
  std::optional<std::string> text = ReadPlainFile(path);
  if (!text) {
    engine::Debug::LogError("Hand-off file could not be read: " + path);
    std::filesystem::remove(path, error);
    return false;
  }
  result_ = std::move(text);
  // A failed deletion is only logged; the text already taken remains the result.
  if (!std::filesystem::remove(path, error) || error) {
    engine::Debug::LogError("Hand-off file could not be deleted: " + path);
  }
  engine::Debug::Log("Took hand-off file " + path);
  return false;
}

}  // namespace appweave
