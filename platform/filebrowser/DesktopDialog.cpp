/*
 * Translates between a file dialog request and the dialog program's text interface, keeping no
 * state. Arguments builds the options for the request's kind, and ParseAnswer splits what the
 * program printed; the two must agree on the newline as separator.
 */
#include "platform/filebrowser/DesktopDialog.h"

#include <sstream>

namespace filebrowser::DesktopDialog {

namespace {

// The start entry: the folder with a trailing separator (so the dialog opens inside it), and for
// a save dialog the proposed name in it.
std::string StartEntry(const FileDialogRequest& request) {
  std::string entry = request.StartFolder;
  if (!entry.empty() && entry.back() != '/') entry += '/';
  // Folder "/a" with name "b.txt" gives "/a/b.txt". If both are empty the entry is empty, and
  // Arguments then leaves out --filename.
  if (request.Kind == FileDialogKind::SaveFile) entry += request.DefaultName;
  return entry;
}

}  // namespace

std::vector<std::string> Arguments(const FileDialogRequest& request) {
  std::vector<std::string> arguments = {"--file-selection", "--title=" + request.Title};
  if (request.Kind == FileDialogKind::SaveFile) {
    arguments.emplace_back("--save");
    arguments.emplace_back("--confirm-overwrite");
  }
  if (request.Kind == FileDialogKind::OpenFolder) arguments.emplace_back("--directory");
  if (request.Multiselect && request.Kind != FileDialogKind::SaveFile) {
    arguments.emplace_back("--multiple");
    // Zenity's default separator is "|", which may occur in a file name; ParseAnswer splits at
    // newlines only.
    arguments.emplace_back("--separator=\n");
  }
  const std::string start = StartEntry(request);
  if (!start.empty()) arguments.push_back("--filename=" + start);
  if (request.Kind != FileDialogKind::OpenFolder) {
    for (const FileFilter& filter : request.Filters) {
      std::string patterns;
      for (const std::string& extension : filter.Extensions) {
        if (!patterns.empty()) patterns += ' ';
        // A filter "Images" with extensions png and jpg becomes "Images | *.png *.jpg"; a lone "*"
        // stays as it is.
        patterns += extension == "*" ? "*" : "*." + extension;
      }
      arguments.push_back("--file-filter=" + filter.Name + " | " + patterns);
    }
  }
  return arguments;
}

std::vector<std::string> ParseAnswer(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace filebrowser::DesktopDialog
