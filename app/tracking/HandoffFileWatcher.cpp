#include "app/tracking/HandoffFileWatcher.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/tracking/LinkConstants.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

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

bool HandoffFileWatcher::Step(float now) {
  if (finished_) return false;
  const std::string path = FilePath();
  if (!started_) {
    started_ = true;
    nextCheck_ = now;
    engine::Debug::Log("Waiting for hand-off file " + path);
  }
  if (now < nextCheck_) return true;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    nextCheck_ = now + 0.5f;
    return true;
  }
  finished_ = true;
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    engine::Debug::LogError("Hand-off file could not be read: " + path);
    return false;
  }
  result_ = std::move(text);
  if (!std::filesystem::remove(path, error) || error) {
    engine::Debug::LogError("Hand-off file could not be deleted: " + path);
  }
  engine::Debug::Log("Took hand-off file " + path);
  return false;
}

}  // namespace appweave
