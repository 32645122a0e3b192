// The desktop's file dialog as a separate program (zenity): the request becomes an argument
// vector (never a command text, so no title or path is read by a shell), and the program's answer
// (one path a line; exit code 1 for a cancel) becomes the chosen paths. The program runs in the
// background (DialogProcess); FileDialogAnswer waits for it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/filebrowser/FileDialogRequest.h"

namespace filebrowser::DesktopDialog {

// The most answer bytes read; a longer answer is cut there.
inline constexpr std::size_t kMaxAnswerBytes = 256 * 1024;

// The dialog program's arguments for request (without the program itself).
std::vector<std::string> Arguments(const FileDialogRequest& request);

// The exit code of a dialog the user cancelled or closed; 0 is a choice, any other a failure.
inline constexpr int kCancelledExitCode = 1;

// The paths of an answer text: one a line, empty lines skipped.
std::vector<std::string> ParseAnswer(const std::string& text);

}  // namespace filebrowser::DesktopDialog
