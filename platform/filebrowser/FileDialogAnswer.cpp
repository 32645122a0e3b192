/*
 * Holds a file dialog's result, which is either set at once by a factory or read from a dialog
 * process that is polled until it ends. The held process doubles as the waiting flag: keepWaiting
 * polls it, and Finish turns its exit code and output into paths or a failure text. A counter
 * shared by all answers follows the held processes, so whatever lets go of one must also lower the
 * count.
 */
#include "platform/filebrowser/FileDialogAnswer.h"

#include <utility>

#include "platform/engine/base/Debug.h"
#include "platform/filebrowser/DesktopDialog.h"
#include "platform/filebrowser/DialogProcess.h"

namespace filebrowser {

namespace {

std::size_t& OpenDialogs() {
  static std::size_t open = 0;
  return open;
}

}  // namespace

std::shared_ptr<FileDialogAnswer> FileDialogAnswer::Now(std::vector<std::string> paths) {
  std::shared_ptr<FileDialogAnswer> answer(new FileDialogAnswer());
  answer->paths_ = std::move(paths);
  return answer;
}

std::shared_ptr<FileDialogAnswer> FileDialogAnswer::Failed(std::string failure) {
  std::shared_ptr<FileDialogAnswer> answer(new FileDialogAnswer());
  answer->failure_ = std::move(failure);
  return answer;
}

std::shared_ptr<FileDialogAnswer> FileDialogAnswer::FromProgram(std::unique_ptr<DialogProcess> process,
                                                                std::string program, bool single) {
  std::shared_ptr<FileDialogAnswer> answer(new FileDialogAnswer());
  answer->program_ = std::move(program);
  answer->single_ = single;
  // Without a process the answer counts as already over: keepWaiting returns false and the open
  // count stays untouched.
  if (process) {
    answer->process_ = std::move(process);
    ++OpenDialogs();
  }
  return answer;
}

FileDialogAnswer::~FileDialogAnswer() {
  // Still open: the DialogProcess ends the program as it goes.
  if (process_) --OpenDialogs();
}

bool FileDialogAnswer::keepWaiting() {
  if (!process_) return false;
  if (!process_->Poll()) return true;
  Finish();
  return false;
}

void FileDialogAnswer::Finish() {
  // Ending and output are copied out first because the reset below destroys the process. With
  // process_ null, the destructor does not lower the count a second time.
  const DialogProcess::Ending ending = *process_->Ended();
  const std::string output = process_->Output();
  process_.reset();
  --OpenDialogs();
  if (ending.Exited && ending.Code == 0) {
    paths_ = DesktopDialog::ParseAnswer(output);
    if (single_ && paths_.size() > 1) paths_.resize(1);
    return;
  }
  // Cancelling leaves both paths and failure text empty, which is how callers tell it from a
  // failure.
  if (ending.Exited && ending.Code == DesktopDialog::kCancelledExitCode) return;
  failure_ = "The file dialog failed: \"" + program_ + "\" " +
             (ending.Exited ? "ended with exit code " : "was ended by signal ") + std::to_string(ending.Code) + ".";
  engine::Debug::LogError("file dialog: " + failure_);
}

std::size_t FileDialogAnswer::OpenCount() { return OpenDialogs(); }

}  // namespace filebrowser
