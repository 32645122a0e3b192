#include "platform/filebrowser/FileBrowser.h"

#include <deque>
#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/filebrowser/DesktopDialog.h"

namespace filebrowser {

namespace {

struct DialogState {
  std::deque<std::vector<std::string>> Answers;
  std::vector<FileDialogRequest> Requests;
  std::string DesktopProgram;
};

DialogState& State() {
  static DialogState state;
  return state;
}

// The queued answer, else the desktop's dialog, else a cancel.
std::vector<std::string> Answer(const FileDialogRequest& request) {
  DialogState& state = State();
  state.Requests.push_back(request);
  std::vector<std::string> paths;
  if (!state.Answers.empty()) {
    paths = std::move(state.Answers.front());
    state.Answers.pop_front();
  } else if (!state.DesktopProgram.empty()) {
    paths = DesktopDialog::Run(state.DesktopProgram, DesktopDialog::Arguments(request)).value_or(std::vector<std::string>{});
  } else {
    engine::Debug::LogWarning("file dialog \"" + request.Title + "\": no answer is queued; treated as cancelled");
    return {};
  }
  const bool single = !request.Multiselect || request.Kind == FileDialogKind::SaveFile;
  if (single && paths.size() > 1) paths.resize(1);
  return paths;
}

}  // namespace

std::vector<std::string> FileBrowser::OpenFilePanel(const FileDialogRequest& request) {
  FileDialogRequest open = request;
  open.Kind = FileDialogKind::OpenFile;
  return Answer(open);
}

std::string FileBrowser::SaveFilePanel(FileDialogRequest request) {
  request.Kind = FileDialogKind::SaveFile;
  if (request.Filters.size() > 1) request.Filters.resize(1);
  const std::vector<std::string> paths = Answer(request);
  return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> FileBrowser::OpenFolderPanel(FileDialogRequest request) {
  request.Kind = FileDialogKind::OpenFolder;
  request.Filters.clear();
  return Answer(request);
}

void FileBrowser::UseDesktopDialogs(std::string program) { State().DesktopProgram = std::move(program); }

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
  State().DesktopProgram.clear();
}

}  // namespace filebrowser
