// `FileBrowser`: the open-file, save-file and folder dialogs. A dialog is answered by the oldest
// queued answer (a list of paths; an empty list is the user cancelling), so tests and scripted
// sessions choose files the way a user would. With no answer queued, the desktop's dialog program
// answers when one is set (UseDesktopDialogs, see DesktopDialog.h); else the dialog counts as
// cancelled and a warning is logged. A dialog without multiple selection returns at most the
// first path of its answer. Every request is remembered, so a test sees what was asked. Main
// thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/filebrowser/FileDialogRequest.h"

namespace filebrowser {

class FileBrowser {
 public:
  FileBrowser() = delete;

  // A queue longer than this drops the new answer (a script cannot grow it without bound).
  static constexpr std::size_t kMaxQueuedAnswers = 1000;

  // Shows the dialog and returns the chosen paths in the order chosen; empty on cancel.
  static std::vector<std::string> OpenFilePanel(const FileDialogRequest& request);

  // The save dialog (one filter at most); the chosen path, empty on cancel.
  static std::string SaveFilePanel(FileDialogRequest request);
  // The folder dialog; the chosen folders, none on cancel.
  static std::vector<std::string> OpenFolderPanel(FileDialogRequest request);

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
