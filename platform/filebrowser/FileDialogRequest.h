// What a file dialog is asked to show: which dialog (open files, save a file, choose folders), its
// title, the folder it starts in, the file name a save dialog proposes, the file-type filters and
// whether several entries may be chosen. Pure data.
#pragma once

#include <string>
#include <vector>

namespace filebrowser {

// One entry of the dialog's file-type list: a caption and the extensions it shows (without
// the dot, e.g. "glb"; "*" for every file).
struct FileFilter {
  std::string Name;
  std::vector<std::string> Extensions;
  bool operator==(const FileFilter&) const = default;
};

enum class FileDialogKind { OpenFile, SaveFile, OpenFolder };

struct FileDialogRequest {
  std::string Title;
  std::string StartFolder;
  std::vector<FileFilter> Filters{};
  bool Multiselect = false;
  // The save dialog's proposed file name.
  std::string DefaultName{};
  // Set by the dialog call that shows it.
  FileDialogKind Kind = FileDialogKind::OpenFile;
  bool operator==(const FileDialogRequest&) const = default;
};

}  // namespace filebrowser
