#include "platform/filebrowser/FileBrowser.h"

#include <deque>
#include <utility>

#include "platform/engine/base/Debug.h"

namespace filebrowser {

namespace {

struct DialogState {
  std::deque<std::vector<std::string>> Answers;
  std::vector<FileDialogRequest> Requests;
};

DialogState& State() {
  static DialogState state;
  return state;
}

}  // namespace

std::vector<std::string> FileBrowser::OpenFilePanel(const FileDialogRequest& request) {
  DialogState& state = State();
  state.Requests.push_back(request);
  if (state.Answers.empty()) {
    engine::Debug::LogWarning("file dialog \"" + request.Title + "\": no answer is queued; treated as cancelled");
    return {};
  }
  std::vector<std::string> paths = std::move(state.Answers.front());
  state.Answers.pop_front();
  if (!request.Multiselect && paths.size() > 1) paths.resize(1);
  return paths;
}

bool FileBrowser::QueueAnswer(std::vector<std::string> paths) {
  DialogState& state = State();
  if (state.Answers.size() >= kMaxQueuedAnswers) return false;
  state.Answers.push_back(std::move(paths));
  return true;
}

std::size_t FileBrowser::QueuedAnswers() { return State().Answers.size(); }

const std::vector<FileDialogRequest>& FileBrowser::Requests() { return State().Requests; }

void FileBrowser::Reset() {
  State().Answers.clear();
  State().Requests.clear();
}

}  // namespace filebrowser
