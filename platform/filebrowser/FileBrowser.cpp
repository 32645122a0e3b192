/*
 * Routes the three kinds of dialog through one function, Answer, after each panel call has fixed
 * the request's kind and trimmed its filters. Answer records the request, then tries the queued
 * answers, and after them the desktop program if one is set. The queue, the record and the program
 * name live in one shared state, so a queued answer or program must be set before the dialog it is
 * meant for.
 */
#include "platform/filebrowser/FileBrowser.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/filebrowser/DesktopDialog.h"
#include "platform/filebrowser/DialogProcess.h"

namespace filebrowser {

namespace {

struct DialogState {
  std::deque<std::vector<std::string>> Answers;
  std::vector<FileDialogRequest> Requests;
  std::string DesktopProgram;
};

// Built on first use, so it is ready even for a call made during static initialisation.
DialogState& State() {
  static DialogState state;
  return state;
}

// The text shown when the dialog program cannot start (errorText: why).
std::string CannotStartText(const std::string& program, const std::string& errorText) {
  return "No file dialog can open: the dialog program \"" + program + "\" cannot be started (" + errorText +
         "). Install " + std::filesystem::path(program).filename().string() + " to choose files.";
}

// The queued answer, else the desktop's dialog, else a cancel.
std::shared_ptr<FileDialogAnswer> Answer(const FileDialogRequest& request) {
  DialogState& state = State();
  // Recorded before the outcome is known, so cancelled, refused and failed dialogs are listed too.
  state.Requests.push_back(request);
  // A save dialog yields one path even when the request asks for multiple selection.
  const bool single = !request.Multiselect || request.Kind == FileDialogKind::SaveFile;
  // Checked ahead of the open-dialog test, so a queued answer is used even while a desktop dialog
  // is open.
  if (!state.Answers.empty()) {
    // The paths are moved out first because pop_front destroys the element. With single set, a
    // queued list of three paths is cut to its first.
    std::vector<std::string> paths = std::move(state.Answers.front());
    state.Answers.pop_front();
    if (single && paths.size() > 1) paths.resize(1);
    return FileDialogAnswer::Now(std::move(paths));
  }
  if (state.DesktopProgram.empty()) {
    engine::Debug::LogWarning("file dialog \"" + request.Title + "\": no answer is queued; treated as cancelled");
    return FileDialogAnswer::Now({});
  }
  // One dialog at a time: a second would stack another window over the first one's question.
  if (FileDialogAnswer::OpenCount() > 0) {
    return FileDialogAnswer::Failed("A file dialog is open already: choose there first.");
  }
  int error = 0;
  std::unique_ptr<DialogProcess> process = DialogProcess::Start(
      state.DesktopProgram, DesktopDialog::Arguments(request), DesktopDialog::kMaxAnswerBytes, &error);
  if (!process) {
    const std::string text = CannotStartText(state.DesktopProgram, std::strerror(error));
    engine::Debug::LogError("file dialog: cannot start \"" + state.DesktopProgram + "\": " + std::strerror(error));
    return FileDialogAnswer::Failed(text);
  }
  return FileDialogAnswer::FromProgram(std::move(process), state.DesktopProgram, single);
}

}  // namespace

std::shared_ptr<FileDialogAnswer> FileBrowser::OpenFilePanel(const FileDialogRequest& request) {
  FileDialogRequest open = request;
  open.Kind = FileDialogKind::OpenFile;
  return Answer(open);
}

std::shared_ptr<FileDialogAnswer> FileBrowser::SaveFilePanel(FileDialogRequest request) {
  request.Kind = FileDialogKind::SaveFile;
  // Keeps the first filter and drops the others.
  if (request.Filters.size() > 1) request.Filters.resize(1);
  return Answer(request);
}

std::shared_ptr<FileDialogAnswer> FileBrowser::OpenFolderPanel(FileDialogRequest request) {
  request.Kind = FileDialogKind::OpenFolder;
  // Arguments ignores filters for folders; clearing them also keeps them out of the recorded
  // request.
  request.Filters.clear();
  return Answer(request);
}

std::size_t FileBrowser::OpenDesktopDialogs() { return FileDialogAnswer::OpenCount(); }

void FileBrowser::UseDesktopDialogs(std::string program) { State().DesktopProgram = std::move(program); }

bool FileBrowser::QueueAnswer(std::vector<std::string> paths) {
  DialogState& state = State();
  if (state.Answers.size() >= kMaxQueuedAnswers) return false;
  state.Answers.push_back(std::move(paths));
  return true;
}

std::size_t FileBrowser::QueuedAnswers() { return State().Answers.size(); }

// This is the live list, not a copy: later dialogs add to it and Reset empties it, so references
// to its elements should not be held across those calls.
const std::vector<FileDialogRequest>& FileBrowser::Requests() { return State().Requests; }

// The desktop program is forgotten as well, so later dialogs count as cancelled until an answer is
// queued or a program is set again. Desktop dialogs already open are not ended here.
void FileBrowser::Reset() {
  State().Answers.clear();
  State().Requests.clear();
  State().DesktopProgram.clear();
}

}  // namespace filebrowser
