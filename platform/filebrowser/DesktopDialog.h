// The desktop's file dialog as a separate program (zenity): the request becomes an argument
// vector (never a command text, so no title or path is read by a shell), the program runs with
// its output read through a pipe, and its answer (one path a line) becomes the chosen paths.
// Main thread only (it waits for the dialog).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/filebrowser/FileDialogRequest.h"

namespace filebrowser::DesktopDialog {

// The most answer bytes read; a longer answer is cut there.
inline constexpr std::size_t kMaxAnswerBytes = 256 * 1024;

// The dialog program's arguments for request (without the program itself).
std::vector<std::string> Arguments(const FileDialogRequest& request);

// Runs program with arguments and waits: the answered paths (empty when the user cancelled), or
// none when the program could not run or failed (logged).
std::optional<std::vector<std::string>> Run(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace filebrowser::DesktopDialog
