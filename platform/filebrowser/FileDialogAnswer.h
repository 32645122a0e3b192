// `FileDialogAnswer`: what a file dialog answered, or will answer. A queued answer (tests, the
// script's file_dialog step) is in at once; the desktop's dialog program answers later, while the
// frame loop goes on: a routine yields the answer (it is a CustomYieldInstruction, asked once a
// frame) and reads it when the wait is over. A dialog that could not show, or whose program
// failed, is answered with no paths and a failure text meant for the user's eyes.
//
//   const auto answer = FileBrowser::OpenFilePanel(request);
//   if (answer->IsWaiting()) co_yield answer;
//   use(answer->Paths());
//
// Dropping every reference to an answer still waiting closes its dialog. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/base/CustomYieldInstruction.h"

namespace filebrowser {

class DialogProcess;

class FileDialogAnswer final : public engine::CustomYieldInstruction {
 public:
  // Answered now: paths (empty: the user cancelled).
  static std::shared_ptr<FileDialogAnswer> Now(std::vector<std::string> paths);
  // Answered now with nothing, for the reason given (shown to the user).
  static std::shared_ptr<FileDialogAnswer> Failed(std::string failure);
  // Answered by program once it ends (process: running; program: its name for the failure text;
  // single: keep at most the first path).
  static std::shared_ptr<FileDialogAnswer> FromProgram(std::unique_ptr<DialogProcess> process, std::string program,
                                                       bool single);

  ~FileDialogAnswer() override;
  FileDialogAnswer(const FileDialogAnswer&) = delete;
  FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

  // Polls the dialog program; true while it has not answered.
  bool keepWaiting() override;
  // True while the dialog program runs (as of the last poll).
  bool IsWaiting() const { return process_ != nullptr; }
  // The chosen paths in the order chosen; empty while waiting, on cancel and on failure.
  const std::vector<std::string>& Paths() const { return paths_; }
  // The first chosen path, "" when none.
  std::string Path() const { return paths_.empty() ? std::string() : paths_.front(); }
  // Why the dialog gave no answer (program missing or failed, another dialog open); "" otherwise.
  const std::string& Failure() const { return failure_; }

  // How many desktop dialogs are open now (their answers still waiting).
  static std::size_t OpenCount();

 private:
  FileDialogAnswer() = default;
  void Finish();

  std::unique_ptr<DialogProcess> process_;
  std::string program_;
  bool single_ = false;
  std::vector<std::string> paths_;
  std::string failure_;
};

}  // namespace filebrowser
