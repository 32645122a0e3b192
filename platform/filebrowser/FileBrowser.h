// `FileBrowser`: the open-file, save-file and folder dialogs. A dialog is answered at once by the
// oldest queued answer (a list of paths; an empty list is the user cancelling), so tests and
// scripted sessions choose files the way a user would. With no answer queued, the desktop's dialog
// program answers when one is set (UseDesktopDialogs, see DesktopDialog.h): it runs in the
// background and its answer comes in a later frame (FileDialogAnswer), the frame loop going on
// meanwhile; while one is open a second gets no dialog, and a program that cannot start gives an
// answer whose failure says so. With neither, the dialog counts as cancelled and a warning is
// logged. A dialog without multiple selection returns at most the first path of its answer.
// Every request is remembered, so a test sees what was asked. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/filebrowser/FileDialogAnswer.h"
#include "platform/filebrowser/FileDialogRequest.h"

namespace filebrowser {

class FileBrowser {
 public:
  FileBrowser() = delete;

  // A queue longer than this drops the new answer (a script cannot grow it without bound).
  static constexpr std::size_t kMaxQueuedAnswers = 1000;

  // Shows the dialog; its answer holds the chosen paths in the order chosen, none on cancel.
  static std::shared_ptr<FileDialogAnswer> OpenFilePanel(const FileDialogRequest& request);

  // The save dialog (one filter at most); its answer holds the chosen path, none on cancel.
  static std::shared_ptr<FileDialogAnswer> SaveFilePanel(FileDialogRequest request);
  // The folder dialog; its answer holds the chosen folders, none on cancel.
  static std::shared_ptr<FileDialogAnswer> OpenFolderPanel(FileDialogRequest request);

  // How many desktop dialogs are open now (the pages show they wait while one is).
  static std::size_t OpenDesktopDialogs();

  // Lets the desktop's dialog program (e.g. "zenity", looked up on the PATH) answer the dialogs
  // no queued answer answers; empty: none (the default).
  static void UseDesktopDialogs(std::string program);

  // Answers the next dialog with these paths (empty: cancel). False when the queue is full.
  static bool QueueAnswer(std::vector<std::string> paths);
  static std::size_t QueuedAnswers();

  // The requests shown so far, oldest first.
  static const std::vector<FileDialogRequest>& Requests();

  // Forgets the queued answers and the remembered requests.
  static void Reset();
};

}  // namespace filebrowser
